#pragma once

#include "DataFolderPath.h"
#include "QuestionBank.h"

#include <cstdint>
#include <string>

// questions.dat: the question bank. Each operation opens the file, does its work and closes it.
// `folder` is the data folder; the file name is fixed.
namespace ExamData::QuestionBankFile {

inline constexpr const char *FileName = "questions.dat";

// A save builds the new bank in a temporary file of its own in the folder, named
// TemporaryFilePrefix, the host's name and the saving process's id, joined by dots.
inline constexpr const char *TemporaryFilePrefix = "questions.dat.new";

// The temporary file name of a save by process `process` of this host.
std::string temporaryFileName(long process);

// The whole bank; empty when the file does not exist (nothing is created). Only the bytes of its
// questions are read, so bytes after the last one cost nothing: the bank keeps the file mapped
// where nobody else can change it in place, and otherwise reads it in blocks as its questions
// need them. A file larger than the format allows is refused before it is read.
// Throws DamagedFileError or FileSystemError.
QuestionBank loadQuestionBank(const DataFolderPath &folder);

// Replaces the file with exactly this bank; questions that came from the file and were not set
// since are written as the bytes they were read from. The new bank is written to a temporary file in the
// same folder, flushed and renamed over the old one, so a failure leaves the old bank intact.
// Programs that save at the same time each publish their whole bank; the last one stays.
// Throws QuestionBankTooLargeError (before anything is written) or FileSystemError.
void saveQuestionBank(const DataFolderPath &folder, const QuestionBank &bank);

// The count stored at offset 0; 0 when the file does not exist. The records are not read.
// Throws DamagedFileError (shorter than 2 bytes, or a negative count) or FileSystemError.
std::int16_t readQuestionCount(const DataFolderPath &folder);

} // namespace ExamData::QuestionBankFile

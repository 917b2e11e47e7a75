#include "QuestionBankFile.h"

#include "Bytes.h"
#include "DataFileError.h"
#include "File.h"
#include "QuestionBankFormat.h"
#include "ReplaceFile.h"
#include "TemporaryFile.h"

#include <algorithm>
#include <memory>

#include <utility>

namespace ExamData::QuestionBankFile {

namespace {

constexpr std::size_t CountSize = 2;

// The bank over the file mapped: only the pages that hold its questions are ever read, and
// those pages are the page cache's, not a copy. The mapping stays with the bank. A bank is
// replaced only by a rename, which leaves the mapped file as it was; a file that others could
// shorten in place is not mapped (File::mapStart) but read.
QuestionBank mappedBank(Detail::Mapping mapping, const std::string &path)
{
    const std::string_view bytes = mapping.bytes();
    std::vector<std::uint64_t> starts = Detail::indexQuestionBank(bytes, path);
    mapping.shrink(static_cast<std::size_t>(starts.back()));
    auto storage = std::make_shared<const Detail::Mapping>(std::move(mapping));
    return QuestionBank::fromIndexedBytes(std::move(storage), bytes, std::move(starts));
}

// The bank read in blocks as its questions need them, up to a block past the last one.
QuestionBank readBank(Detail::File &file, std::uint64_t size, const std::string &path)
{
    constexpr std::uint64_t BlockSize = 1 << 18;
    std::string bytes;
    const auto bytesUpTo = [&](std::uint64_t end) {
        const std::uint64_t wanted = std::min(size, std::max(end, bytes.size() + BlockSize));
        if (wanted > bytes.size()) {
            const std::size_t kept = bytes.size();
            bytes.resize(static_cast<std::size_t>(wanted));
            bytes.resize(kept + file.readAt(kept, bytes.data() + kept, bytes.size() - kept));
        }
        return std::string_view(bytes);
    };
    std::vector<std::uint64_t> starts = Detail::indexQuestionBank(bytesUpTo, path);
    return QuestionBank::fromIndexedBytes(std::move(bytes), std::move(starts));
}

} // namespace

QuestionBank loadQuestionBank(const DataFolderPath &folder)
{
    const std::string path = folder.questionBankFile();
    std::optional<Detail::File> file = Detail::openToRead(folder.native(), path);
    if (!file)
        return {};
    const std::uint64_t size = file->size();
    if (size > Detail::MaxQuestionBankFileSize) {
        throw DamagedFileError(path, Detail::MaxQuestionBankFileSize,
                               "the file is " + std::to_string(size)
                                   + " bytes long, more than the largest bank ("
                                   + std::to_string(Detail::MaxQuestionBankFileSize) + " bytes) can take");
    }
    std::optional<Detail::Mapping> mapping = file->mapStart(static_cast<std::size_t>(size));
    QuestionBank bank = mapping ? mappedBank(std::move(*mapping), path) : readBank(*file, size, path);
    file->close();
    return bank;
}

void saveQuestionBank(const DataFolderPath &folder, const QuestionBank &bank)
{
    const std::string path = folder.questionBankFile();
    const EncodedQuestionBank encoded = bank.encodeInPieces(path);
    Detail::replaceFileShared(folder.native(), path, TemporaryFilePrefix, encoded.pieces());
}

std::string temporaryFileName(long process)
{
    return TemporaryFile::nameFor(TemporaryFilePrefix, process);
}

std::int16_t readQuestionCount(const DataFolderPath &folder)
{
    const std::string path = folder.questionBankFile();
    std::optional<Detail::File> file = Detail::openToRead(folder.native(), path);
    if (!file)
        return 0;
    const std::string start = file->readStart(CountSize);
    file->close();
    return Detail::decodeCount(start, path, "question count");
}

} // namespace ExamData::QuestionBankFile

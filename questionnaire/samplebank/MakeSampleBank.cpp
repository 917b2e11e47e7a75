// Writes the sample question bank into a data folder that holds no questions.dat yet.
//   make_sample_bank BANK_TEXT DATA_FOLDER
// A bank already in the folder is never replaced: it may be one that someone has edited.

#include "BankText.h"
#include "QuestionBankFile.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace {

// True when something, even a dangling link, already has the bank's name, or when that cannot
// be told: in doubt, nothing is written.
bool bankIsPresent(const std::filesystem::path &bank)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(bank, error);
    return status.type() != std::filesystem::file_type::not_found;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::cerr << "usage: make_sample_bank BANK_TEXT DATA_FOLDER\n";
        return 2;
    }
    const std::filesystem::path textPath = argv[1];
    const std::filesystem::path folder = argv[2];
    const std::filesystem::path bank = folder / ExamData::QuestionBankFile::FileName;
    if (bankIsPresent(bank)) {
        std::cout << "Keeping the question bank that is already in " << folder.string() << "\n";
        return 0;
    }
    std::ifstream text(textPath);
    if (!text) {
        std::cerr << textPath.string() << ": cannot be opened\n";
        return 1;
    }
    try {
        ExamData::QuestionBankFile::saveQuestionBank(ExamData::DataFolderPath(folder.string()),
                                                     BankText::readBankText(text));
    } catch (const std::exception &error) {
        std::cerr << textPath.string() << ": " << error.what() << "\n";
        return 1;
    }
    std::cout << "Wrote the sample question bank to " << bank.string() << "\n";
    return 0;
}

#pragma once

#include <functional>
#include <string>

// Test seam of the file layer: every file-system call of the library first asks the hook, which
// may make the call fail with an errno of its choice (or end the process, as a crash would).
namespace ExamData::FileSteps {

// Lock is asked at every try while another program holds the lock. A refused Map makes the file
// be read instead of mapped.
enum class Step { Open, Read, Write, Flush, Rename, Unlink, Close, Lock, Map };

// Returns 0 to let the step run, or an errno with which the step fails.
using Hook = std::function<int(Step step, const std::string &path)>;

// Installs the hook; an empty hook (the default) lets every step run.
void setHook(Hook hook);

} // namespace ExamData::FileSteps

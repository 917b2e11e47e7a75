#pragma once

#include <string>
#include <string_view>

namespace ExamData::Detail {

// Makes `target` hold exactly `bytes`, all or nothing: the bytes go to `temporary` in the same
// folder (a leftover one is removed first, never followed if it is a link), are flushed to disk
// and renamed over `target`, and the folder is flushed. On a failure before the rename the
// temporary file is removed again and `target` is as it was.
void ReplaceFile(const std::string &folder, const std::string &target, const std::string &temporary,
                 std::string_view bytes);

} // namespace ExamData::Detail

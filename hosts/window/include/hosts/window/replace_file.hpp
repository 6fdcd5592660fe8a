#pragma once
// Writing a file the safe way: readers see the old contents or the new, never a part.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace window_support {

// Writes `bytes` to a new file beside `file`, flushes it to the disk and renames it over `file`.
// On failure the new file is removed again, `file` is left as it was, and the reason is returned.
std::optional<std::string> ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes);

}  // namespace window_support

#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// What may stand where one of the window's own files should be, each with the reason its reader
// must give: the same table for every file the window reads, which differ only in what a good
// file holds and in how large one may be.
struct HostileFile {
  std::string what;
  std::function<void(const std::filesystem::path&)> make;
  std::string reason;
};

inline std::vector<HostileFile> HostileFiles(const std::string& goodText, std::size_t largest) {
  return {
      {"a folder", [](const auto& path) { std::filesystem::create_directory(path); }, "it is a folder"},
      {"a pipe", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "it is a pipe"},
      {"a link to an endless device", [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); },
       "it is a device"},
      {"200 MB",
       [goodText](const auto& path) {
         std::ofstream(path) << goodText;
         std::filesystem::resize_file(path, 200u << 20);
       },
       "it is larger than such a file can be (" + std::to_string(largest) + " bytes)"},
      {"a dangling link", [](const auto& path) { std::filesystem::create_symlink("gone.ini", path); },
       "it is a symbolic link to nothing"},
  };
}

/*
 * Builds a variable lookup over a fixed map, in place of the process's environment.
 */
#pragma once
#include <map>
#include <optional>
#include <string>

#include "hosts/window/xdg_paths.hpp"

// An environment holding exactly the given variables.
inline hosts::window::Environment FakeEnvironment(std::map<std::string, std::string> variables) {
  // The closure owns the map, so the lookup outlives this call.
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(std::string(name));
    // A variable set to "" is still found and comes back as an empty string, not nullopt.
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

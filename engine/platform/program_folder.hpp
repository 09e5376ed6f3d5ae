// Where the running program's file is: a program carried with its content (the package a phone
// build ships, with assets/ beside the program) finds it there, wherever it was put.
//   std::string folder = engine::programFolder();   // "/opt/story/", or "" when unknown
#pragma once

#include <string>

namespace engine {

/// The folder holding the program's file, ending in a separator; empty when the platform cannot
/// say (the browser has no such folder).
std::string programFolder();

}  // namespace engine

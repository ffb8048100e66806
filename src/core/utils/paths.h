#pragma once

#include <string>

#include "core/utils/result.h"

// Where Tessera Bot finds its files. Shipped read-only resources (vocabularies,
// templates, OCR models) live below the resource root; everything the program
// writes lives below the application root. Both are independent of the
// working directory; root_layout.h says how they are chosen.
namespace tessera {

// The directory that holds user data: the source tree's top when run from the
// build tree, the XDG data folder's tessera-bot for the Debian package, the
// executable's directory anywhere else.
std::string get_app_root();

// The directory that holds the shipped resources: the same as the application
// root, except for the Debian package (`<prefix>/share/tessera-bot`).
std::string get_resource_root();

// Absolute, normalised path of `relative` below the resource root. Never checks
// that the file exists.
std::string get_resource_path(const std::string& relative);

// Absolute, normalised path of `relative` below the application root. Creates
// the parent directory (with its ancestors) when missing; throws
// std::filesystem::filesystem_error when it cannot.
std::string get_user_data_path(const std::string& relative);

// Like get_user_data_path, but never throws: a parent directory that cannot be
// created (or a root we may not enter) is reported on the console, and the
// caller gets the path anyway and meets the error again, as a failed read or
// write, when it uses it.
std::string get_user_data_path_or_report(const std::string& relative);

// Creates `directory` with every missing ancestor; an existing directory is no
// error. Throws std::filesystem::filesystem_error when it cannot.
void ensure_dir(const std::string& directory);

// The same without throwing.
Result<void> try_ensure_dir(const std::string& directory);

// Points both roots elsewhere, for tests that must not touch the real ones.
// Empty strings restore the normal rule.
void override_roots(const std::string& app_root, const std::string& resource_root);

}  // namespace tessera

#pragma once

namespace tessera {

// Removes from the user data folder the temporary files that atomic writes
// of the user's JSON files left when the program died half-way. Only names
// the writer makes are touched. Never throws.
void remove_user_file_leftovers();

}  // namespace tessera

#pragma once

namespace memory {

// Gives the heap's free pages back to the system, which glibc keeps resident until asked.
// Called once, as the play field opens, when the heap holds what its load freed. (A fixed
// M_MMAP_THRESHOLD instead would keep the memory as low but slow every shot's sound, as each
// large block would cost fresh pages: bench/README.md.)
void returnFreedPages();

} // namespace memory

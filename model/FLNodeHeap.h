#pragma once
// Where organisation nodes live. A large site's tree is over a hundred thousand nodes made at once
// at the login; from the general heap each fresh page under them was faulted in at its first write,
// which cost several times the building of the nodes. Nodes come instead from blocks of their own,
// whose pages are put in at once, and the place of a node deleted is kept for the next node of its
// size: a rebuild takes the places the tree before it left. Any thread may make or delete nodes;
// each makes fresh ones in room of its own, so that threads making a tree together do not wait on
// each other, and gives back what it has left of it when it ends.

#include <cstddef>

namespace FLNodeHeap {

// Null when out of memory.
void* Allocate(std::size_t bytes) noexcept;
void Free(void* node, std::size_t bytes) noexcept;

}  // namespace FLNodeHeap

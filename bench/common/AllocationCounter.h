// Heap allocations made so far by this program (operator new calls). Link bench_alloc.
#pragma once

namespace bench {
long AllocationCount();
}

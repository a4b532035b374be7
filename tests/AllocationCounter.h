// Counts the heap allocations of the process (malloc and everything built on
// it, operator new and the toolkit's containers included) while a scope is
// open. Linked only into programs built without sanitizers, which replace
// malloc themselves.
#pragma once

class AllocationCount {
 public:
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;
  // Allocations since the scope opened.
  long Count() const;

 private:
  long start_;
  bool outer_;
};

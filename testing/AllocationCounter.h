// Counts the heap allocations this thread makes while a scope is open: calls
// of the global operator new always, and, in builds without sanitizers
// (which replace malloc themselves), every malloc as well, which also sees
// the toolkit's containers and the C library. A program gets the counter by
// linking the kesvo_allocation_counter object library, which replaces the
// global operator new (and malloc where counted) for the whole program.
#pragma once

class AllocationCount {
 public:
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;

  // Allocations since the scope opened: the mallocs where they are counted
  // (operator new's included), else the operator new calls.
  long Count() const;
  // Operator new calls since the scope opened.
  long News() const;
  // Mallocs since the scope opened, or -1 where they are not counted.
  long Mallocs() const;
  // Whether malloc is counted in this build.
  static bool CountsMalloc();

 private:
  long newsAtStart_;
  long mallocsAtStart_;
  bool outer_;
};

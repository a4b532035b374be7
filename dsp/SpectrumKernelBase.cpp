// The spectrum passes compiled for the base instruction set (see dsp/CMakeLists.txt).
#include "dsp/SpectrumKernel.inl"

const SpectrumKernels& SpectrumKernelsBase() {
  static constexpr SpectrumKernels kKernels{"base", Window, Transform, ScaleToMagnitudes};
  return kKernels;
}

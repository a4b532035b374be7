// The spectrum passes compiled for the baseline instruction set of the build
// (see dsp/CMakeLists.txt).
#include "dsp/SpectrumKernel.inl"

const SpectrumKernels& SpectrumKernelsBase() {
  static constexpr SpectrumKernels kKernels{"base", Window, Transform, ScaleToMagnitudes, LevelsInPlace,
                                                    LevelPowers, PowerLevels};
  return kKernels;
}

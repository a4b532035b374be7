// The spectrum passes compiled for the avx2 instruction set (see dsp/CMakeLists.txt).
#include "dsp/SpectrumKernel.inl"

const SpectrumKernels& SpectrumKernelsAvx2() {
  static constexpr SpectrumKernels kKernels{"avx2", Window, Transform, ScaleToMagnitudes, LevelsInPlace,
                                                    LevelPowers, PowerLevels};
  return kKernels;
}

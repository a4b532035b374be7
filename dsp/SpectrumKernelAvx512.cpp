// The spectrum passes compiled for the avx512 instruction set (see dsp/CMakeLists.txt).
#include "dsp/SpectrumKernel.inl"

const SpectrumKernels& SpectrumKernelsAvx512() {
  static constexpr SpectrumKernels kKernels{"avx512", Window, Transform, ScaleToMagnitudes, LevelsInPlace,
                                                    LevelPowers, PowerLevels};
  return kKernels;
}

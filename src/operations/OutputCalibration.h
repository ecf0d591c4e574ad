#pragma once

// The output calibration's arithmetic on a configuration.

class TConfiguration;

// From the two codes the output was driven with and the values measured
// meanwhile, the codes that give the wanted low and high output
// (AnalogOutputLow, AnalogOutputHigh), kept within 0..4095. Raises when a
// measured value is missing, or the low one is not below the high one; false
// when a code had to be clamped.
bool CalibrateOutputCodes(TConfiguration &AConfiguration);
// Keeps the output's two adjustment codes within 0..4095; true when neither
// had to be changed.
bool CheckOutputCalibrationValues(TConfiguration &AConfiguration);

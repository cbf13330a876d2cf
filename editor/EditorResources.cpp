// The editor's embedded font and pictures (resources/, target AmbrivelBinaryData).
// References, not copies of the pointers, so they are valid during static
// initialisation whatever the order of the translation units.

#include "Tarvik_Ambrivel_EQv6_0PluginEditor.h"

#include "BinaryData.h"

using Editor = Tarvik_Ambrivel_EQv6_0AudioProcessorEditor;

// Each File member binds to an embedded resource's data pointer, and the matching FileSize member
// holds that resource's byte count. Both members of a pair must name the same resource, or a
// reader would get a length that does not match the bytes.
const char* const& Editor::notoSansFile = BinaryData::NotoSansRegular_ttf;
const int Editor::notoSansFileSize = BinaryData::NotoSansRegular_ttfSize;

// The member names differ from the resource names, so go by the right-hand side: this member holds
// the background picture.
const char* const& Editor::New_Front_End_Ambrivelv1File = BinaryData::background_png;
const int Editor::New_Front_End_Ambrivelv1FileSize = BinaryData::background_pngSize;

// Disto_30_File binds the saturation switch picture, not a distortion picture of its own.
const char* const& Editor::Disto_30_File = BinaryData::sat_switch_30x30_png;
const int Editor::Disto_30_FileSize = BinaryData::sat_switch_30x30_pngSize;

// The four KX47 members bind the high and low frequency knobs and the high and low slope knobs, in
// that order.
const char* const& Editor::KX47_HighFreq_green_80_File = BinaryData::knob_high_freq_80_png;
const int Editor::KX47_HighFreq_green_80_FileSize = BinaryData::knob_high_freq_80_pngSize;

const char* const& Editor::KX47_LowFreq_red_80_File = BinaryData::knob_low_freq_80_png;
const int Editor::KX47_LowFreq_red_80_FileSize = BinaryData::knob_low_freq_80_pngSize;

const char* const& Editor::KX47_Slope_green_80_File = BinaryData::knob_high_slope_80_png;
const int Editor::KX47_Slope_green_80_FileSize = BinaryData::knob_high_slope_80_pngSize;

const char* const& Editor::KX47_Slope_red_80_File = BinaryData::knob_low_slope_80_png;
const int Editor::KX47_Slope_red_80_FileSize = BinaryData::knob_low_slope_80_pngSize;

// Maschine_slider3File binds the gain slider picture.
const char* const& Editor::Maschine_slider3File = BinaryData::gain_slider_128x32_png;
const int Editor::Maschine_slider3FileSize = BinaryData::gain_slider_128x32_pngSize;

const char* const& Editor::Ovr_Sampling_40_File = BinaryData::oversampling_switch_40x40_png;
const int Editor::Ovr_Sampling_40_FileSize = BinaryData::oversampling_switch_40x40_pngSize;

// Switch_Test4File binds the bypass switch picture.
const char* const& Editor::Switch_Test4File = BinaryData::bypass_switch_80x56_png;
const int Editor::Switch_Test4FileSize = BinaryData::bypass_switch_80x56_pngSize;

// ledMeterStripFile binds the saturation meter picture.
const char* const& Editor::ledMeterStripFile = BinaryData::saturation_meter_85x97_png;
const int Editor::ledMeterStripFileSize = BinaryData::saturation_meter_85x97_pngSize;

// The four knob_66 members differ only in the word before the size: Fx, In, Out and Wider bind the
// crossover, input, output and widener knobs.
const char* const& Editor::knob_66_black2rangeFx__70x70_File = BinaryData::knob_crossover_70_png;
const int Editor::knob_66_black2rangeFx__70x70_FileSize = BinaryData::knob_crossover_70_pngSize;

const char* const& Editor::knob_66_black2rangeIn__70x70_File = BinaryData::knob_input_70_png;
const int Editor::knob_66_black2rangeIn__70x70_FileSize = BinaryData::knob_input_70_pngSize;

const char* const& Editor::knob_66_black2rangeOut__70x70_File = BinaryData::knob_output_70_png;
const int Editor::knob_66_black2rangeOut__70x70_FileSize = BinaryData::knob_output_70_pngSize;

const char* const& Editor::knob_66_black2rangeWider__70x70_File = BinaryData::knob_widener_70_png;
const int Editor::knob_66_black2rangeWider__70x70_FileSize = BinaryData::knob_widener_70_pngSize;

// switch_toggleFile binds the mono switch picture.
const char* const& Editor::switch_toggleFile = BinaryData::mono_switch_56x56_png;
const int Editor::switch_toggleFileSize = BinaryData::mono_switch_56x56_pngSize;

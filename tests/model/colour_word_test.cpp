/*
 * Runs ColourWord over a table of colours, one test per row, and compares each returned word with
 * the expected one exactly.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "model/stitching/colour_word.h"

namespace vantrel {
namespace {

struct WordCase {
  const char* Name;
  // Red is the lowest byte: 0x0080FF is red 255, green 128, blue 0, hence "orange".
  Color Colour;  // 0x00BBGGRR
  const char* Word;
};
// GoogleTest prints the parameter through this operator; without it a WordCase would appear as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const WordCase& c) { return os << c.Name; }

class ColourWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(ColourWordTest, NamesTheColourAsAMakerWouldAskForIt) { EXPECT_EQ(ColourWord(GetParam().Colour), GetParam().Word); }

// Name becomes part of the test's name, so it must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Colours, ColourWordTest,
    ::testing::Values(WordCase{"PaletteRed", 0x0000FF, "red"}, WordCase{"PaletteNavy", 0x800000, "navy"},
                      WordCase{"PaletteOlive", 0x008080, "olive"}, WordCase{"NearPaletteGreen", 0x108A04, "green"},
                      WordCase{"Orange", 0x0080FF, "orange"}, WordCase{"Brown", 0x13458B, "brown"},
                      WordCase{"LightBlue", 0xFFC8A0, "light blue"}, WordCase{"DarkGrey", 0x404040, "dark grey"},
                      WordCase{"Pink", 0xB469FF, "pink"}, WordCase{"NearWhite", 0xF8F8F8, "white"},
                      WordCase{"DarkGreen", 0x205020, "dark green"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vantrel

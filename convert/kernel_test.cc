// The block loop of each kernel (whole blocks, each run's own table: the
// portable kernel, and SSE2, AVX2 and NEON where the build and the
// processor have them) against the paged character step, which looks every
// pair up on its own: for every lead byte with every trail byte, in every
// setting, at every offset in a block, and the line ends and the end mark
// at every place of a block.
//
// The paged step converts the text in pieces of a few lines, so that the
// pager never stops for a key; a piece ends after an ASCII byte other than
// CR (which is dropped), which always ends a character: it is never a lead
// byte, nor a mark that a half-width katakana before it takes along.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/kernel_choice.h"
#include "tests/support/convert_run.h"
#include "tests/support/each_kernel.h"
#include "tests/support/utf8_text.h"

namespace zanver {
namespace {

using test_support::convert_in_memory;
using test_support::hex;

struct Direction {
  int convert;  // zanver_direction
  bool big5;    // reads BIG5 (else Shift-JIS)
};
const Direction BIG5_TO_SJIS = {ZANVER_BIG5_TO_SJIS, true};
const Direction SJIS_TO_BIG5 = {ZANVER_SJIS_TO_BIG5, false};
const Direction BIG5_TO_UTF8 = {ZANVER_BIG5_TO_UTF8, true};
const Direction SJIS_TO_UTF8 = {ZANVER_SJIS_TO_UTF8, false};
const Direction UTF8_TO_SJIS = {ZANVER_UTF8_TO_SJIS, false};
const Direction UTF8_TO_BIG5 = {ZANVER_UTF8_TO_BIG5, false};
const Direction FROM_CODES[] = {BIG5_TO_SJIS, SJIS_TO_BIG5, BIG5_TO_UTF8,
                                SJIS_TO_UTF8};

// The text through the paged step, in pieces of at least 24 bytes; their
// counts added to *counts.
std::string paged_in_pieces(const Direction& d, const std::string& text, bool u,
                            bool s, zanver_counts* counts = nullptr) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const bool piece_ends = i + 1 - from >= 24 && b < 0x80 && b != 0x0D;
    if (piece_ends || i + 1 == text.size()) {
      out += convert_in_memory(d.convert, text.substr(from, i + 1 - from), u, s,
                               true, fastest_kernel(), counts);
      from = i + 1;
    }
  }
  return out;
}

// Lead byte c with each trail byte 0x00-0xFF but 0x0D (dropped on reading)
// and 0x1A (the end of the input), after offset ASCII bytes: long enough
// for the block loop.
std::string row_text(unsigned c, unsigned offset) {
  std::string text(offset, 'a');
  for (unsigned t = 0; t < 256; ++t) {
    if (t == 0x0D || t == 0x1A) continue;
    text.push_back(static_cast<char>(c));
    text.push_back(static_cast<char>(t));
  }
  return text;
}

// The counts, field by field, to compare.
std::vector<unsigned long long> fields(const zanver_counts& n) {
  return {n.characters,   n.converted, n.folded, n.unmapped,
          n.user_defined, n.invalid,   n.lone};
}

void expect_same_as_step(const Direction& d, unsigned first_lead,
                         unsigned last_lead, Kernel kernel) {
  for (unsigned c = first_lead; c <= last_lead; ++c) {
    if (c == 0x1A) continue;  // would end the input at once
    for (unsigned offset = 0; offset < 3; ++offset) {
      const std::string in = row_text(c, offset);
      for (const bool u : {false, true}) {
        for (const bool s : {false, true}) {
          zanver_counts step_counts{};
          zanver_counts block_counts{};
          const std::string step = paged_in_pieces(d, in, u, s, &step_counts);
          const std::string blocks = convert_in_memory(
              d.convert, in, u, s, false, kernel, &block_counts);
          ASSERT_EQ(hex(blocks), hex(step))
              << "lead " << c << " offset " << offset << " -u " << u << " -s "
              << s << " kernel " << kernel_name(kernel);
          // The same units, counted alike.
          ASSERT_EQ(fields(block_counts), fields(step_counts))
              << "lead " << c << " offset " << offset << " -u " << u << " -s "
              << s << " kernel " << kernel_name(kernel);
          // The same bytes from the loop that keeps no counts.
          ASSERT_EQ(hex(convert_in_memory(d.convert, in, u, s, false, kernel)),
                    hex(step))
              << "lead " << c << " offset " << offset << " -u " << u << " -s "
              << s << " kernel " << kernel_name(kernel) << " without counts";
        }
      }
    }
  }
}

// Each kernel, skipped with a reason where the build or the processor
// lacks it.
class EachKernel : public test_support::EachKernel {};

TEST_P(EachKernel, Big5EveryPairAsTheCharacterStepWritesIt) {
  expect_same_as_step(BIG5_TO_SJIS, 0x00, 0xFF, GetParam());
}

TEST_P(EachKernel, SjisEveryPairAsTheCharacterStepWritesIt) {
  expect_same_as_step(SJIS_TO_BIG5, 0x00, 0xFF, GetParam());
}

TEST_P(EachKernel, Big5EveryPairIntoUtf8AsTheCharacterStepWritesIt) {
  expect_same_as_step(BIG5_TO_UTF8, 0x00, 0xFF, GetParam());
}

TEST_P(EachKernel, SjisEveryPairIntoUtf8AsTheCharacterStepWritesIt) {
  expect_same_as_step(SJIS_TO_UTF8, 0x00, 0xFF, GetParam());
}

// Half-width katakana (written as two bytes each, with a following mark
// as one character) among pairs, user-defined pairs, LFs and ASCII, at
// every offset in a block, and a kana at the last byte of a block with its
// mark in the next: as the character step writes them.
TEST_P(EachKernel, SjisKatakanaAsTheCharacterStepWritesThem) {
  const Kernel kernel = GetParam();
  static const char* const pieces[] = {
      "\xB6",     "\xDE",     "\xDF",    "\xCA\xDF", "\xA1",
      "\x88\xEA", "\xEB\xA3", "\n",      "a",        "\x83\xB1",
      "\x81\xDE", "\xDC\xDE", "\xE0\xDE"};
  std::string mixed;
  unsigned seed = 7;
  for (unsigned k = 0; k < 3000; ++k) {
    seed = seed * 1103515245u + 12345u;
    mixed += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
  }
  const std::string edge =
      std::string(63, 'a') + "\xB6\xDE" + std::string(200, '\xB1') + "\xDE";
  for (const std::string& in : {mixed, edge}) {
    for (unsigned offset = 0; offset < 64; ++offset) {
      const std::string text = std::string(offset, 'a') + in;
      for (const Direction& d : {SJIS_TO_BIG5, SJIS_TO_UTF8}) {
        for (const bool s : {false, true}) {
          zanver_counts step_counts{};
          zanver_counts block_counts{};
          ASSERT_EQ(hex(convert_in_memory(d.convert, text, false, s, false,
                                          kernel, &block_counts)),
                    hex(paged_in_pieces(d, text, false, s, &step_counts)))
              << "direction " << d.convert << " offset " << offset << " -s "
              << s;
          ASSERT_EQ(fields(block_counts), fields(step_counts))
              << "direction " << d.convert << " offset " << offset << " -s "
              << s;
        }
      }
    }
  }
}

// Many LFs in one block (blank lines; an LF after every pair, or as every
// trail byte; short lines of pairs and ASCII), where the loops put in the
// LFs' CRs.
std::vector<std::string> lf_dense_inputs() {
  std::string blank_lines(300, '\n');
  std::string pairs_and_lfs;
  std::string lf_trails;
  std::string short_lines;
  for (unsigned k = 0; k < 200; ++k) {
    pairs_and_lfs += std::string("\xA4\x40\xB0\xA1") +
                     std::string(k % 5, '\n') + std::string(k % 3, 'x');
    lf_trails += std::string(k % 4 == 0 ? "\xA4\n" : "\xA4\n\n");
    short_lines += std::string(k % 7, 'a') + std::string(2 * (k % 11), '\x88') +
                   "\xE0\x40\n";
  }
  return {blank_lines,
          "\xA4\x40" + blank_lines,
          blank_lines + std::string(64, '\xA4'),
          pairs_and_lfs,
          lf_trails,
          short_lines};
}

TEST_P(EachKernel, LfDenseTextAsTheCharacterStepWritesIt) {
  for (const Direction& d : FROM_CODES) {
    for (const std::string& in : lf_dense_inputs()) {
      for (unsigned offset = 0; offset < 64; ++offset) {
        const std::string text = std::string(offset, 'a') + in;
        ASSERT_EQ(hex(convert_in_memory(d.convert, text, false, false, false,
                                        GetParam())),
                  hex(paged_in_pieces(d, text, false, false)))
            << "offset " << offset << " input " << hex(in);
      }
    }
  }
}

// Text of pairs (runs of lead bytes of both parities, invalid pairs),
// ASCII and LFs, with a CR LF, a lone LF or a 0x1A put in at every place
// of its first blocks: line ends at every byte of a half of 32 bytes and
// of a block, and pairs cut by both; the text ends at the 0x1A. As the
// character step writes it, counts included. (The step is given the text
// up to the 0x1A: it converts in pieces, each of which would start anew.)
TEST_P(EachKernel, LineEndsAndTheEndMarkAtEveryPlace) {
  const std::string big5 =
      std::string("\xA4\x40\xB0\xA1x\xA4\xA4\xA4\xA4\xA4\xA4\xA4y") +
      "\xA4\x7F" + std::string(31, '\xA4') + "\x40z";
  const std::string sjis =
      std::string("\x88\xEA\x83\xB1x\x88\x88\x88\x88\x88\x88\x88y") +
      "\x88\x7F" + std::string(31, '\x88') + "\x40z\xEB\xA3";
  for (const Direction& d : FROM_CODES) {
    std::string base;
    while (base.size() < 400) base += d.big5 ? big5 : sjis;
    for (const char* mark : {"\r\n", "\n", "\x1A"}) {
      for (std::size_t at = 0; at <= 2 * 64 + 2; ++at) {
        const std::string text = base.substr(0, at) + mark + base.substr(at);
        zanver_counts step_counts{};
        zanver_counts block_counts{};
        ASSERT_EQ(hex(convert_in_memory(d.convert, text, false, false, false,
                                        GetParam(), &block_counts)),
                  hex(paged_in_pieces(d, text.substr(0, text.find('\x1A')),
                                      false, false, &step_counts)))
            << "at " << at << " mark " << hex(mark);
        ASSERT_EQ(fields(block_counts), fields(step_counts))
            << "at " << at << " mark " << hex(mark);
      }
    }
  }
}

using test_support::utf8;

// The text through the kernel's block loop and through the paged step:
// the same bytes and counts, in every setting.
void expect_utf8_in_as_step(const std::string& text, Kernel kernel,
                            const std::string& what) {
  for (const Direction& d : {UTF8_TO_SJIS, UTF8_TO_BIG5}) {
    for (const bool u : {false, true}) {
      for (const bool s : {false, true}) {
        zanver_counts step_counts{};
        zanver_counts block_counts{};
        const std::string step = paged_in_pieces(d, text, u, s, &step_counts);
        ASSERT_EQ(hex(convert_in_memory(d.convert, text, u, s, false, kernel,
                                        &block_counts)),
                  hex(step))
            << what << " direction " << d.convert << " -u " << u << " -s " << s;
        ASSERT_EQ(fields(block_counts), fields(step_counts))
            << what << " direction " << d.convert << " -u " << u << " -s " << s;
        ASSERT_EQ(hex(convert_in_memory(d.convert, text, u, s, false, kernel)),
                  hex(step))
            << what << " direction " << d.convert << " without counts";
      }
    }
  }
}

// Every code point of the BMP (but the surrogates, CR and 0x1A), in order,
// an LF after every 40, after 0 to 3 ASCII bytes: each sequence at every
// place of a block.
TEST_P(EachKernel, Utf8EveryCodePointAsTheCharacterStepWritesIt) {
  std::string all;
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c == 0x0D || c == 0x1A || (c >= 0xD800 && c <= 0xDFFF)) continue;
    all += utf8(c);
    if (c % 40 == 39) all += '\n';
  }
  all += utf8(0x1F600) + "\xEF\xBD\xB6\xEF\xBE\x9E\n";
  for (unsigned offset = 0; offset < 4; ++offset) {
    expect_utf8_in_as_step(std::string(offset, 'a') + all, GetParam(),
                           "offset " + std::to_string(offset));
  }
}

// Ill-formed UTF-8 (cut, overlong, surrogates, beyond U+10FFFF, stray
// continuation bytes, bytes that start nothing) at every place of the
// first two blocks, among ASCII and among three-byte sequences, with
// half-width katakana and marks beside them.
TEST_P(EachKernel, Utf8IllFormedAtEveryPlaceAsTheCharacterStepWritesIt) {
  static const char* const broken[] = {"\xE4\xB8",
                                       "\xE4",
                                       "\xC0\xAF",
                                       "\xE0\x80\xAF",
                                       "\xF0\x80\x80\xAF",
                                       "\xED\xA0\x80",
                                       "\xED\xBF\xBF",
                                       "\xF4\x90\x80\x80",
                                       "\xF5\x80",
                                       "\xFF",
                                       "\x80",
                                       "\xBF\x80\x80",
                                       "\xC1\xBF",
                                       "\xF0\x9F\x98",
                                       "\xC2",
                                       "\xE0\x9F\xBF",
                                       "\xF0\x8F\xBF\xBF",
                                       "\xE4\x41\x80",
                                       "\xEF\xBD\xB6\xEF\xBE",
                                       "\xE3\x80\xE3\x81\x82"};
  const std::string ascii(160, 'a');
  std::string cjk;
  for (unsigned k = 0; k < 50; ++k) cjk += utf8(0x4E00 + 37 * k);
  const std::string kana = utf8(0xFF76) + utf8(0xFF9E) + "x" + utf8(0xFF8A);
  for (const char* piece : broken) {
    for (const std::string* base :
         {&ascii, &static_cast<const std::string&>(cjk)}) {
      std::string text;
      for (std::size_t at = 0; at <= 130 && at <= base->size(); ++at) {
        text += base->substr(0, at) + piece + base->substr(at) + kana + "\n";
      }
      expect_utf8_in_as_step(text, GetParam(), "piece " + hex(piece));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernel, EachKernel, test_support::every_kernel(),
                         test_support::kernel_test_name);

}  // namespace
}  // namespace zanver

// Made-up phrase texts for the benchmarks: word-like runs of letters, 5 % of
// the rows with accented letters or CJK text, the same rows for the same seed
// on every machine. Used by phrase_bench and learning_bench, so that their
// tables are alike.
#pragma once

#include <cstdint>
#include <string>

namespace madeup {

// A 64-bit linear congruential generator (Knuth's MMIX constants): the same
// seed gives the same file on every machine.
class Lcg {
public:
    explicit Lcg(std::uint64_t seed) : m_state(seed) {}
    // 31 random bits.
    std::uint32_t next() {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(m_state >> 33);
    }
    // 0 <= result < n.
    int below(int n) { return int((std::uint64_t(next()) * std::uint64_t(n)) >> 31); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    std::uint64_t m_state;
};

inline constexpr char kConsonants[] = "bcdfghjklmnprstvwz";
inline constexpr char kVowels[] = "aeiou";
inline constexpr const char* kAccented[] = {"\xC3\xA9", "\xC3\xBC", "\xC3\x89", "\xC3\x9C"}; // é ü É Ü

inline char letter(Lcg& rng, bool vowel) {
    return vowel ? kVowels[rng.below(int(sizeof kVowels) - 1)]
                 : kConsonants[rng.below(int(sizeof kConsonants) - 1)];
}

inline char upper(char c) {
    return char(c - 'a' + 'A');
}

// Part A: one word-like run of 5 to 20 letters, mostly consonant-vowel, in
// one of a few casings; with accented, an accented vowel somewhere.
inline void appendPartA(std::string& out, Lcg& rng, bool accented) {
    const int length = rng.between(5, 20);
    const int casing = rng.below(100); // < 55 lower, < 85 Capitalised, < 92 CAPITALS, else mIxEd
    const int accentAt = accented ? rng.below(length) : -1;
    bool vowel = rng.chance(30);
    for (int i = 0; i < length; ++i) {
        if (i == accentAt) {
            const char* a = kAccented[rng.below(2) + (casing >= 85 && casing < 92 ? 2 : 0)];
            out += a;
            vowel = false;
            continue;
        }
        char c = letter(rng, vowel);
        const bool up = (casing >= 55 && casing < 85 && i == 0) || (casing >= 85 && casing < 92) ||
                        (casing >= 92 && rng.chance(35));
        out += up ? upper(c) : c;
        // Now and then two consonants or two vowels in a row.
        vowel = rng.chance(15) ? vowel : !vowel;
    }
}

// Part B: 5 to 20 characters, words of lower-case letters (sometimes a
// digit) between single spaces; with accented, a non-ASCII piece in it.
inline void appendPartB(std::string& out, Lcg& rng, bool accented) {
    const int length = rng.between(5, 20);
    int beijingAt = -1;
    int accentAt = -1;
    if (accented) {
        if (rng.chance(40))
            beijingAt = rng.below(length - 1); // 北京 takes two characters
        else
            accentAt = rng.below(length);
    }
    bool vowel = rng.chance(50);
    int wordLength = 0;
    for (int i = 0; i < length; ++i) {
        if (i == beijingAt) {
            out += "\xE5\x8C\x97\xE4\xBA\xAC"; // 北京
            ++i;
            wordLength += 2;
            continue;
        }
        if (i == accentAt) {
            out += kAccented[rng.below(2)];
            ++wordLength;
            continue;
        }
        if (wordLength >= 2 && i + 2 < length && rng.chance(wordLength * 4)) {
            out += ' ';
            wordLength = 0;
            continue;
        }
        if (rng.chance(3))
            out += char('0' + rng.below(10));
        else
            out += letter(rng, vowel);
        vowel = rng.chance(20) ? vowel : !vowel;
        ++wordLength;
    }
}

// The seed of the benchmarks' tables.
inline constexpr std::uint64_t kSeed = 20240601;

} // namespace madeup

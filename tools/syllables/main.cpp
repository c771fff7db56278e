// Writes the syllables from which fantasy first names are made, one a line,
// in alphabetical order. The output is committed as assets/words data; a test
// checks that the committed file is what this program writes.
//
// A syllable is an onset, a vowel nucleus and a coda, each from the short
// lists below, so that every one can be said aloud. The draw is a fixed hash
// order, so the same program always writes the same list.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::array kOnsets{"",   "b",  "c",  "d",  "f",  "g",  "h",   "j",   "k",   "l",   "m",  "n",  "p",
                             "r",  "s",  "t",  "v",  "w",  "x",  "y",   "z",   "bl",  "br",  "ch", "cl", "cr",
                             "dr", "dw", "fl", "fr", "gl", "gr", "gw",  "kh",  "kl",  "kr",  "kw", "ph", "pl",
                             "pr", "qu", "sc", "sh", "sk", "sl", "sm",  "sn",  "sp",  "st",  "sv", "sw", "th",
                             "tr", "tw", "vr", "wr", "zh", "gn", "thr", "str", "spr", "shr", "scr"};

constexpr std::array kNuclei{"a",  "e",  "i",  "o",  "u",  "y",  "ae", "ai", "au", "ea", "ee", "ei",
                             "eo", "ia", "ie", "io", "oa", "oe", "oi", "oo", "ou", "ua", "ue", "ui"};

constexpr std::array kCodas{"",   "b",  "c",  "d",  "f",  "g",  "h",  "k",  "l",  "m",  "n",  "p",
                            "r",  "s",  "t",  "v",  "w",  "x",  "y",  "z",  "ch", "ck", "ld", "lf",
                            "lk", "lm", "lt", "mb", "mp", "nd", "ng", "nk", "ns", "nt", "rc", "rd",
                            "rf", "rg", "rk", "rl", "rm", "rn", "rs", "rt", "sh", "sk", "sp", "st",
                            "th", "lv", "rv", "ft", "ss", "ll", "nn", "rr", "zz", "x"};

// Words and pieces of words that no generated name may show. Whole syllables
// in the first list, any syllable holding a piece in the second.
constexpr std::array kDenied{
    "ass",  "arse", "anus",  "cum",   "cock",  "coon",  "crap",  "dick", "dyke", "fag",   "fuk",  "fux",
    "gay",  "gook", "homo",  "jap",   "jiz",   "jizz",  "kike",  "kkk",  "kum",  "nig",   "nob",  "paki",
    "pedo", "piss", "poo",   "poop",  "porn",  "puss",  "rape",  "sex",  "shat", "shit",  "slag", "slut",
    "spic", "spik", "tit",   "tits",  "turd",  "twat",  "wank",  "wog",  "whor", "chink", "sodo", "pube",
    "boob", "bum",  "fap",   "nazi",  "negr",  "wop",   "scat",  "jew",  "cunt", "fuck",  "feck", "shag",
    "hore", "butt", "semen", "penis", "dildo", "hymen", "twot",  "dik",  "dic",  "fuc",   "phuk", "kunt",
    "kok",  "cok",  "shyt",  "wanc",  "jizm",  "cawk",  "fanny", "titt", "bich"};
constexpr std::array kDeniedPieces{"fuck", "cunt", "shit", "nigg", "nigr", "fagg", "twat", "wank",
                                   "kike", "spic", "cock", "dick", "piss", "slut", "whor", "rape",
                                   "porn", "jizz", "negr", "coon", "tard", "dyke"};

bool denied(std::string_view s) {
    if (std::find(kDenied.begin(), kDenied.end(), s) != kDenied.end()) return true;
    return std::any_of(kDeniedPieces.begin(), kDeniedPieces.end(),
                       [&](std::string_view piece) { return s.find(piece) != std::string_view::npos; });
}

bool isVowel(char c) {
    return std::string_view("aeiouy").find(c) != std::string_view::npos;
}

// The few joins that the lists alone would let through but nobody would say.
bool sayable(std::string_view onset, std::string_view nucleus, std::string_view coda) {
    const char n0 = nucleus.front();
    const char nLast = nucleus.back();
    if (onset == "qu" && (n0 == 'u' || n0 == 'y')) return false;
    if (!onset.empty() && (onset.back() == 'y' || onset.back() == 'w') && n0 == onset.back()) return false;
    if (n0 == 'y' && !onset.empty() && (onset.back() == 'y' || onset == "qu")) return false;
    if (onset.empty() && coda.empty() && nucleus.size() == 1 && n0 != 'a')
        return false;  // one letter: "a" only
    const bool glide = coda == "w" || coda == "y" || coda == "h" || coda == "x";
    if (glide && (nucleus.size() > 1 || n0 == 'u' || n0 == 'y' || n0 == 'i')) return false;
    if ((coda == "ss" || coda == "ll" || coda == "nn" || coda == "rr" || coda == "zz") && nucleus.size() > 1)
        return false;
    if (coda == "ck" && nucleus.size() > 1) return false;
    if (!coda.empty() && coda.front() == nLast) return false;
    if (onset.empty() && nucleus.size() > 1 && coda.size() > 1) return false;
    return isVowel(n0);
}

// How hard a syllable is to say: rare vowel pairs, heavy clusters and the
// rarer letters at an edge each add to it. The easiest are taken first.
int effort(std::string_view onset, std::string_view nucleus, std::string_view coda) {
    auto in = [](std::string_view s, std::initializer_list<std::string_view> set) {
        return std::find(set.begin(), set.end(), s) != set.end();
    };
    int score = 0;
    if (nucleus.size() > 1)
        score += in(nucleus, {"ae", "ai", "au", "ea", "ee", "ia", "ie", "io", "oa", "oo", "ou"}) ? 1 : 4;
    if (onset.size() == 2) score += 1;
    if (onset.size() == 3) score += 2;
    if (in(onset, {"x", "kh", "zh", "gn", "dw", "gw", "sv", "vr", "sc", "scr", "shr", "spr"})) score += 2;
    if (in(coda, {"c", "v", "z", "h"})) score += 1;
    if (in(coda, {"x", "w", "y"})) score += 2;
    if (coda.size() == 2)
        score += in(coda, {"nd", "nt", "rn", "rd", "rk", "st", "th", "sh", "ld", "lt", "ng", "nk", "ck", "rm",
                           "ll", "ss", "rr", "nn"})
                     ? 1
                     : 4;
    return score;
}

bool strange(std::string_view s) {
    return s.find_first_of("jquvwxyz") != std::string_view::npos;
}

std::uint64_t fnv1a(std::string_view s) {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// How many syllables of each length, and how many of them all hold a
// strange letter.
struct Quota {
    std::size_t length;
    std::size_t count;
};
constexpr std::array kQuotas{Quota{1, 1}, Quota{2, 244}, Quota{3, 4906}, Quota{4, 6431}, Quota{5, 211}};
constexpr std::size_t kTotal = 11793;
constexpr std::size_t kStrangeTotal = 6929;

struct Candidate {
    std::string text;
    int effort;
};

// The n easiest, and among equals a fixed hash order.
std::vector<std::string> take(std::vector<Candidate> pool, std::size_t n) {
    std::sort(pool.begin(), pool.end(), [](const Candidate& a, const Candidate& b) {
        if (a.effort != b.effort) return a.effort < b.effort;
        return fnv1a(a.text) != fnv1a(b.text) ? fnv1a(a.text) < fnv1a(b.text) : a.text < b.text;
    });
    pool.resize(std::min(n, pool.size()));
    std::vector<std::string> texts;
    for (Candidate& c : pool) texts.push_back(std::move(c.text));
    return texts;
}

}  // namespace

int main() {
    // A syllable that more than one split makes keeps its easiest effort.
    std::map<std::string, int> all;
    for (std::string_view onset : kOnsets)
        for (std::string_view nucleus : kNuclei)
            for (std::string_view coda : kCodas) {
                if (!sayable(onset, nucleus, coda)) continue;
                std::string s = std::string(onset) + std::string(nucleus) + std::string(coda);
                if (s.size() > 5 || denied(s)) continue;
                const int e = effort(onset, nucleus, coda);
                auto [it, added] = all.emplace(s, e);
                if (!added) it->second = std::min(it->second, e);
            }
    // Open pieces such as "ara" and "eli" run smoothly into the next
    // syllable of a name.
    for (char v1 : std::string_view("aeiou"))
        for (char c : std::string_view("bdfgklmnprstvz"))
            for (char v2 : std::string_view("aeiou")) {
                const std::string s{v1, c, v2};
                if (!denied(s)) all.emplace(s, 1);
            }

    // Lengths that the sayable forms cannot fill pass their shortfall on to
    // the next length, so that the list keeps its size.
    std::vector<std::string> chosen;
    std::size_t carry = 0;
    std::size_t strangeLeft = kStrangeTotal;
    std::size_t placesLeft = kTotal;
    for (const Quota& q : kQuotas) {
        std::vector<Candidate> plain, odd;
        for (const auto& [s, e] : all)
            if (s.size() == q.length) (strange(s) ? odd : plain).push_back({s, e});
        const std::size_t want = q.count + carry;
        std::size_t wantOdd =
            q.length == 5
                ? strangeLeft
                : static_cast<std::size_t>(std::lround(static_cast<double>(want) * strangeLeft / placesLeft));
        wantOdd = std::min(wantOdd, odd.size());
        std::size_t wantPlain = std::min(want - wantOdd, plain.size());
        wantOdd = std::min(want - wantPlain, odd.size());
        for (auto& s : take(odd, wantOdd)) chosen.push_back(s);
        for (auto& s : take(plain, wantPlain)) chosen.push_back(s);
        carry = want - wantOdd - wantPlain;
        strangeLeft -= wantOdd;
        placesLeft -= wantOdd + wantPlain;
        std::cerr << q.length << " letters: " << wantOdd + wantPlain << " (" << wantOdd << " strange) of "
                  << plain.size() + odd.size() << "\n";
    }
    if (chosen.size() != kTotal || strangeLeft != 0) {
        std::cerr << "could not fill the list: " << chosen.size() << " syllables, " << strangeLeft
                  << " strange ones short\n";
        return 1;
    }
    std::sort(chosen.begin(), chosen.end());
    for (const std::string& s : chosen) std::cout << s << '\n';
    return 0;
}

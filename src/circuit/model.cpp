#include "circuit/model.h"

// The hash, from its header alone: nothing to link.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <utility>
#include <vector>

namespace lcs {

namespace {
// The model's record list and counter of each kind, in kind order. The fields keep their historic
// names; everything else reaches them through gates() and counter().
constexpr std::array<GateList CircuitModel::*, kGateKinds> kLists = {
    &CircuitModel::butA, &CircuitModel::butB, &CircuitModel::butC,
    &CircuitModel::butD, &CircuitModel::butE, &CircuitModel::butF};
constexpr std::array<int CircuitModel::*, kGateKinds> kCounters = {
    &CircuitModel::not1, &CircuitModel::or1,  &CircuitModel::nor1,
    &CircuitModel::xor1, &CircuitModel::and1, &CircuitModel::nand1};

// Each kind has a list and a counter of its own: an entry left out would be null (std::array
// fills what is not given), found only when the first gate of that kind is placed or read.
template <class Field>
constexpr bool each_kind_has_its_own(const std::array<Field, kGateKinds>& fields) {
  for (int i = 0; i < kGateKinds; ++i) {
    if (fields[i] == nullptr) return false;
    for (int j = 0; j < i; ++j)
      if (fields[j] == fields[i]) return false;
  }
  return true;
}
static_assert(each_kind_has_its_own(kLists), "every gate kind needs its record list in kLists");
static_assert(each_kind_has_its_own(kCounters), "every gate kind needs its counter in kCounters");
}  // namespace

GateList& CircuitModel::gates(GateKind k) { return this->*kLists[index_of(k)]; }

const GateList& CircuitModel::gates(GateKind k) const {
  return const_cast<CircuitModel*>(this)->gates(k);
}

int& CircuitModel::counter(GateKind k) { return this->*kCounters[index_of(k)]; }

std::optional<GateKind> CircuitModel::kind_of(const GateList& list) const {
  for (GateKind k : kAllGateKinds)
    if (&gates(k) == &list) return k;
  return std::nullopt;
}

void CircuitModel::reset() { *this = CircuitModel{}; }

CircuitModel structure_of(const CircuitModel& m) {
  CircuitModel s;
  auto live = [](ButtonHandle h) { return h == kNoButton ? kNoButton : ButtonHandle{1}; };
  for (GateKind k : kAllGateKinds) {
    s.gates(k) = m.gates(k);
    for (GateRecord& g : s.gates(k)) g.button = live(g.button);
  }
  s.not1 = m.not1, s.or1 = m.or1, s.nor1 = m.nor1, s.xor1 = m.xor1, s.and1 = m.and1;
  s.nand1 = m.nand1, s.Rh = m.Rh;
  s.butH = m.butH;
  for (LampRecord& l : s.butH) l.button = live(l.button);
  s.line = m.line;
  s.line_B = m.line_B;
  // An empty record is empty whatever else it holds.
  for (LineButtonRecord& b : s.line_B)
    b = b.empty() ? LineButtonRecord{} : LineButtonRecord{live(b.button), b.label, b.x, b.y};
  // While a branch is drawn, line_N names the line being extended and line_N2 the highest line.
  s.line_N = m.line_N2 != 0 ? m.line_N2 : m.line_N;
  return s;
}

CircuitModel copy_for_reader(const CircuitModel& m, bool lines) {
  CircuitModel c = m;
  if (!lines) c.line.clear();
  // Held by m and c alone: the history does not hold it.
  auto own = [](auto& list, const auto& from) {
    if (from.holders() <= 2) list = from.own_copy();
  };
  for (GateKind k : kAllGateKinds) own(c.gates(k), m.gates(k));
  own(c.butH, m.butH);
  if (lines) own(c.line, m.line);
  own(c.line_z, m.line_z);
  own(c.line_B, m.line_B);
  return c;
}

StructureDigest structure_digest(const CircuitModel& m) {
  // Everything structure_of keeps, as numbers in a fixed order with every list's length before
  // its entries, the length of each line included; then the lines' numbers as they lie in
  // memory. Read back in that order the numbers give the structure again, so two structures
  // give the same numbers exactly when they are equal. XXH3: the numbers of a circuit at the
  // limits are 20 MB, and a cryptographic hash took longer than the copy it replaces.
  XXH3_state_t state;
  XXH3_INITSTATE(&state);
  XXH3_128bits_reset(&state);
  constexpr size_t kPiece = 16384;
  std::vector<std::int32_t> buf;
  buf.reserve(kPiece + 2);
  auto flush = [&] {
    XXH3_128bits_update(&state, buf.data(), buf.size() * sizeof(std::int32_t));
    buf.clear();
  };
  auto put = [&](int v) {
    if (buf.size() >= kPiece) flush();
    buf.push_back(v);
  };
  auto put_size = [&](size_t n) {
    put(static_cast<std::int32_t>(n & 0xffffffffu));
    put(static_cast<std::int32_t>(static_cast<std::uint64_t>(n) >> 32));
  };
  // Every live button is alike: Open and undo make new ones under other handles.
  auto live = [](ButtonHandle h) { return h == kNoButton ? 0 : 1; };
  for (GateKind k : kAllGateKinds) {
    const GateList& list = m.gates(k);
    put_size(list.size());
    for (const GateRecord& g : list)
      for (int v : {live(g.button), g.in1, g.in2, g.out, g.x, g.y}) put(v);
  }
  put_size(m.butH.size());
  for (const LampRecord& l : m.butH)
    for (int v : {live(l.button), l.line, l.x, l.y}) put(v);
  put_size(m.line_B.size());
  // An empty record is empty whatever else it holds.
  for (const LineButtonRecord& b : m.line_B) {
    if (b.empty())
      put(0);
    else
      for (int v : {1, b.label, b.x, b.y}) put(v);
  }
  for (int v : {m.not1, m.or1, m.nor1, m.xor1, m.and1, m.nand1, m.Rh}) put(v);
  put(m.line_N2 != 0 ? m.line_N2 : m.line_N);
  put_size(m.line.size());
  for (const Line& l : m.line) put_size(l.size());
  flush();
  for (const Line& l : m.line)
    if (!l.empty()) XXH3_128bits_update(&state, l.data(), l.size() * sizeof(int));
  const XXH128_hash_t h = XXH3_128bits_digest(&state);
  return {h.low64, h.high64};
}

std::vector<Segment> segments_of(const Line& l) {
  std::vector<Segment> out;
  out.reserve(l.size() / 4);
  for (size_t i = 0; i + 4 <= l.size(); i += 4) out.push_back({l[i], l[i + 1], l[i + 2], l[i + 3]});
  return out;
}

bool check_invariants(const CircuitModel& m, std::string* err) {
  auto fail = [&](std::string why) {
    if (err) *err = std::move(why);
    return false;
  };
  const size_t n = m.line.size();
  if (m.line_z.size() != n || m.line_B.size() != n)
    return fail("line, line_z and line_B differ in length");
  if (m.line_N2 == 0 && static_cast<size_t>(m.line_N) != n)
    return fail("line_N " + std::to_string(m.line_N) + " differs from " + std::to_string(n) +
                " lines");
  auto valid = [&](int k) { return k == 0 || (k >= 1 && static_cast<size_t>(k) <= n); };
  std::vector<char> is_output(n + 1, 0);
  for (GateKind k : kAllGateKinds) {
    for (size_t i = 0; i < m.gates(k).size(); ++i) {
      const GateRecord& g = m.gates(k)[i];
      auto where = [&] { return std::string(gate_kind_name(k)) + " gate " + std::to_string(i); };
      if (!valid(g.in1) || !valid(g.in2) || !valid(g.out))
        return fail(where() + " names a line that does not exist");
      if (!has_second_input(k) && g.in2 != 0) return fail(where() + " has a second input");
      if (g.button == kNoButton && (g.in1 || g.in2 || g.out))
        return fail(where() + " is erased but still connected");
      if (g.out != 0) {
        if (std::exchange(is_output[static_cast<size_t>(g.out)], 1))
          return fail("line " + std::to_string(g.out) + " is the output of two gates");
        if (!m.line_B[g.out - 1].empty())
          return fail("line " + std::to_string(g.out) + " is both an input line and a gate output");
      }
    }
  }
  for (size_t i = 0; i < m.butH.size(); ++i) {
    const LampRecord& l = m.butH[i];
    if (!valid(l.line))
      return fail("lamp " + std::to_string(i) + " names a line that does not exist");
    if (l.button == kNoButton && l.line != 0)
      return fail("lamp " + std::to_string(i) + " is erased but still connected");
  }
  for (size_t i = 0; i < n; ++i) {
    const LineButtonRecord& b = m.line_B[i];
    if (!b.empty() && b.label != static_cast<int>(i) + 1)
      return fail("line button of line " + std::to_string(i + 1) + " is labelled " +
                  std::to_string(b.label));
  }
  auto count = [](const GateList& l) { return static_cast<int>(l.size()) - 1; };
  if (m.not1 != count(m.butA) || m.or1 != count(m.butB) || m.nor1 != count(m.butC) ||
      m.xor1 != count(m.butD) || m.and1 != count(m.butE) || m.nand1 != count(m.butF) ||
      m.Rh != static_cast<int>(m.butH.size()) - 1)
    return fail("a counter differs from its record list");
  return true;
}

}  // namespace lcs

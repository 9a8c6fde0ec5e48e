#include "compiled_eval.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "sim/evaluation.h"

namespace lcs::tool {

CompiledCircuit compile(const CircuitModel& m, Order order) {
  CompiledCircuit c;
  const int n = static_cast<int>(m.line.size());
  for (int k = 1; k <= n; ++k)
    if (!m.line_B[k - 1].empty()) c.input_lines.push_back(k);
  for (size_t i = 0; i < m.butH.size(); ++i)
    if (m.butH[i].button != kNoButton) c.lamps.push_back(static_cast<int>(i));
  if (order == Order::Position) {
    std::stable_sort(c.input_lines.begin(), c.input_lines.end(),
                     [&](int a, int b) { return m.line_B[a - 1].y < m.line_B[b - 1].y; });
    std::stable_sort(c.lamps.begin(), c.lamps.end(), [&](int a, int b) {
      const LampRecord &p = m.butH[a], &q = m.butH[b];
      return p.y != q.y ? p.y < q.y : p.x < q.x;
    });
  }
  for (int lamp : c.lamps) c.lamp_lines.push_back(m.butH[lamp].line);

  // Computing gates; a skipped gate never writes its output, which keeps its value.
  std::vector<CompiledCircuit::Op> ops;
  for (GateKind k : kAllGateKinds)
    for (const GateRecord& g : m.gates(k)) {
      const bool two = has_second_input(k);
      if (g.out == 0 || g.in1 == 0 || (two && g.in2 == 0)) continue;
      // A one-input gate reads its first input twice: its operation ignores the second.
      ops.push_back({k, g.in1 - 1, two ? g.in2 - 1 : g.in1 - 1, g.out - 1});
    }
  std::vector<int> driver(n, -1);
  for (size_t i = 0; i < ops.size(); ++i) driver[ops[i].out] = static_cast<int>(i);

  // Kahn's order over gate-to-gate edges.
  std::vector<int> pending(ops.size(), 0);
  std::vector<std::vector<int>> users(ops.size());
  for (size_t i = 0; i < ops.size(); ++i) {
    int ins[2] = {ops[i].in1, ops[i].in2};
    for (int j = 0; j < (has_second_input(ops[i].kind) ? 2 : 1); ++j) {
      if (j == 1 && ins[1] == ins[0]) break;
      int d = driver[ins[j]];
      if (d < 0) continue;
      ++pending[i];
      users[d].push_back(static_cast<int>(i));
    }
  }
  std::vector<int> ready;
  for (size_t i = 0; i < ops.size(); ++i)
    if (pending[i] == 0) ready.push_back(static_cast<int>(i));
  for (size_t r = 0; r < ready.size(); ++r) {
    c.order.push_back(ops[ready[r]]);
    for (int u : users[ready[r]])
      if (--pending[u] == 0) ready.push_back(u);
  }
  if (c.order.size() == ops.size()) {
    // Gates of one depth read none of each other: grouped by kind there, the sweep runs long
    // stretches of one operation, which the processor predicts.
    std::vector<int> depth_of_line(n, 0);
    std::vector<int> depth(c.order.size());
    for (size_t i = 0; i < c.order.size(); ++i) {
      const CompiledCircuit::Op& op = c.order[i];
      depth[i] = 1 + std::max(depth_of_line[op.in1], depth_of_line[op.in2]);
      depth_of_line[op.out] = depth[i];
    }
    std::vector<size_t> idx(c.order.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
      if (depth[a] != depth[b]) return depth[a] < depth[b];
      return c.order[a].kind < c.order[b].kind;
    });
    std::vector<CompiledCircuit::Op> sorted;
    sorted.reserve(idx.size());
    for (size_t i : idx) sorted.push_back(c.order[i]);
    c.order = std::move(sorted);
  }
  if (c.order.size() != ops.size()) {
    c.feedback = true;
    c.order.clear();
    // Walk back from a gate left over until a gate repeats: that gate lies on a loop.
    int g = 0;
    while (pending[g] == 0) ++g;
    std::vector<bool> seen(ops.size(), false);
    while (!seen[g]) {
      seen[g] = true;
      int d = driver[ops[g].in1];
      if (d < 0 || pending[d] == 0) d = driver[ops[g].in2];
      g = d;
    }
    c.feedback_line = ops[g].out + 1;
  }
  return c;
}

VectorRun::VectorRun(const CircuitModel& m, Order order) : m_(m), c_(compile(m, order)) {
  restart();
}

void VectorRun::restart() {
  for (int& v : m_.line_z) v = 0;  // as freshly opened
  evaluate_once();                 // the Run press
}

void VectorRun::evaluate_once() {
  if (c_.feedback) {
    evaluate(m_);
    return;
  }
  std::vector<int>& z = m_.line_z.edit();
  for (const CompiledCircuit::Op& op : c_.order)
    z[op.out] = gate_output(op.kind, z[op.in1], z[op.in2]);
}

void VectorRun::apply(const std::vector<std::uint8_t>& bits) {
  bool changed = false;
  for (size_t i = 0; i < c_.input_lines.size(); ++i) {
    int& v = m_.line_z[c_.input_lines[i] - 1];
    if (v == bits[i]) continue;
    v = bits[i];
    changed = true;
    // With feedback every press is its own evaluation; without, the last one alone decides.
    if (c_.feedback) evaluate_once();
  }
  if (changed && !c_.feedback) evaluate_once();
}

void VectorRun::lamp_values(std::string* out) const {
  out->clear();
  for (int line : c_.lamp_lines) out->push_back(line != 0 && m_.line_z[line - 1] == 1 ? '1' : '0');
}

namespace {

// The eight words of a batch's line as one value: a vector of the compiler's, which it maps onto
// the widest registers of the function it is compiled in (two AVX2 registers, one AVX-512).
typedef std::uint64_t EightWords __attribute__((vector_size(8 * sizeof(std::uint64_t))));
static_assert(sizeof(EightWords) == VectorBatch::kWords * sizeof(std::uint64_t));

// One sweep in dependency order, a line's words as one Word. Each gate's inputs are loaded before
// its output is stored, which a loop over the words could not do (to the compiler an output
// might be one of its own inputs).
template <class Word, size_t kWordsPerLine>
[[gnu::always_inline]] inline void sweep(const CompiledCircuit& c, std::uint64_t* z) {
  static_assert(sizeof(Word) == kWordsPerLine * sizeof(std::uint64_t));
  Word ones;
  std::memset(&ones, 0xff, sizeof ones);
  for (const CompiledCircuit::Op& op : c.order) {
    Word p, q, r;
    std::memcpy(&p, z + static_cast<size_t>(op.in1) * kWordsPerLine, sizeof p);
    std::memcpy(&q, z + static_cast<size_t>(op.in2) * kWordsPerLine, sizeof q);
    const GateTraits& t = traits(op.kind);
    apply_gate(t.op, t.inverted, p, q, ones, r);
    std::memcpy(z + static_cast<size_t>(op.out) * kWordsPerLine, &r, sizeof r);
  }
}

void sweep_plain(const CompiledCircuit& c, std::uint64_t* z) {
  sweep<EightWords, VectorBatch::kWords>(c, z);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same sweep in AVX2 and in AVX-512 registers.
__attribute__((target("avx2"))) void sweep_avx2(const CompiledCircuit& c, std::uint64_t* z) {
  sweep<EightWords, VectorBatch::kWords>(c, z);
}
__attribute__((target("avx512f"))) void sweep_avx512(const CompiledCircuit& c, std::uint64_t* z) {
  sweep<EightWords, VectorBatch::kWords>(c, z);
}
#endif

int g_register_limit = static_cast<int>(SweepRegisters::Avx512);

#if defined(__x86_64__) && defined(__GNUC__)
int widest_registers() {
  static const int widest = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                                ? 2
                            : __builtin_cpu_supports("avx2") ? 1
                                                             : 0;
  return std::min(widest, g_register_limit);
}
#endif

// The batch's sweep in the widest registers the processor has.
void sweep_batch(const CompiledCircuit& c, std::uint64_t* z) {
#if defined(__x86_64__) && defined(__GNUC__)
  const int widest = widest_registers();
  if (widest == 2) return sweep_avx512(c, z);
  if (widest == 1) return sweep_avx2(c, z);
#endif
  sweep_plain(c, z);
}

}  // namespace

void limit_sweep_registers(SweepRegisters widest) { g_register_limit = static_cast<int>(widest); }

void evaluate_words(const CompiledCircuit& c, size_t lines,
                    const std::vector<std::uint64_t>& inputs, std::vector<std::uint64_t>* scratch,
                    std::vector<std::uint64_t>* lamps) {
  std::vector<std::uint64_t>& z = *scratch;
  z.assign(lines, 0);
  for (size_t i = 0; i < c.input_lines.size(); ++i) z[c.input_lines[i] - 1] = inputs[i];
  sweep<std::uint64_t, 1>(c, z.data());
  lamps->resize(c.lamp_lines.size());
  for (size_t i = 0; i < c.lamp_lines.size(); ++i)
    (*lamps)[i] = c.lamp_lines[i] ? z[c.lamp_lines[i] - 1] : 0;
}

namespace {

// The 8 x 8 bit matrix in x (bit 8r + c is row r, column c) transposed.
[[maybe_unused]] std::uint64_t transpose8(std::uint64_t x) {
  std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
  return x ^ t ^ (t << 28);
}

// Eight characters '0' or '1' as the bits of a byte, the first character in bit 0.
std::uint8_t pack8(const char* chars) {
  std::uint64_t x;
  std::memcpy(&x, chars, 8);
  return static_cast<std::uint8_t>(((x & 0x0101010101010101ULL) * 0x0102040810204080ULL) >> 56);
}

}  // namespace

VectorBatch::VectorBatch(const CompiledCircuit& c, size_t lines)
    : c_(c),
      lines_(lines),
      groups_((c.input_lines.size() + 7) / 8),
      packed_(kCapacity * groups_, 0),
      z_(lines * kWords, 0) {}

void VectorBatch::add(const std::vector<std::uint8_t>& bits) {
  for (size_t g = 0; g < groups_; ++g) {
    unsigned byte = 0;
    for (size_t k = 0; k < 8 && 8 * g + k < bits.size(); ++k) byte |= (bits[8 * g + k] & 1u) << k;
    packed_[g * kCapacity + count_] = static_cast<std::uint8_t>(byte);
  }
  ++count_;
}

void VectorBatch::add(const char* chars) {
  const size_t n = c_.input_lines.size();
  size_t g = 0;
#if defined(__SSE2__)
  // Sixteen characters at a time: bit 0 of each moved to its bit 7, then gathered.
  for (; 8 * g + 16 <= n; g += 2) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + 8 * g));
    const int bits = _mm_movemask_epi8(_mm_slli_epi64(x, 7));
    packed_[g * kCapacity + count_] = static_cast<std::uint8_t>(bits);
    packed_[(g + 1) * kCapacity + count_] = static_cast<std::uint8_t>(bits >> 8);
  }
#endif
  for (; 8 * g + 8 <= n; ++g) packed_[g * kCapacity + count_] = pack8(chars + 8 * g);
  if (8 * g < n) {
    char tail[8] = {};
    std::memcpy(tail, chars + 8 * g, n - 8 * g);
    packed_[g * kCapacity + count_] = pack8(tail);
  }
  ++count_;
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// Checks and packs n characters '0' and '1', 64 at a time: bit k of byte g of the result (bytes
// at out[0], out[stride], ...) is character 8g + k. False, with out partly written, when one of
// them is something else.
__attribute__((target("avx512f,avx512bw"))) bool pack_avx512(const char* chars, size_t n,
                                                             std::uint8_t* out, size_t stride) {
  const __m512i zero = _mm512_set1_epi8('0'), high = _mm512_set1_epi8(static_cast<char>(0xfe));
  const __m512i low = _mm512_set1_epi8(1);
  for (size_t i = 0; i < n; i += 64) {
    const __mmask64 take = n - i >= 64 ? ~__mmask64{0} : (__mmask64{1} << (n - i)) - 1;
    const __m512i x = _mm512_maskz_loadu_epi8(take, chars + i);
    // '0' and '1' differ from '0' in bit 0 alone.
    const __m512i off = _mm512_xor_si512(x, zero);
    if (_mm512_mask_test_epi8_mask(take, off, high) != 0) return false;
    std::uint64_t bits = _mm512_test_epi8_mask(x, low) & take;
    for (size_t g = i / 8; 8 * g < std::min(n, i + 64); ++g, bits >>= 8)
      out[g * stride] = static_cast<std::uint8_t>(bits);
  }
  return true;
}

}  // namespace
#endif

bool VectorBatch::add_if_vector(const char* chars) {
  const size_t n = c_.input_lines.size();
#if defined(__x86_64__) && defined(__GNUC__)
  if (widest_registers() == 2) {
    if (!pack_avx512(chars, n, &packed_[count_], kCapacity)) return false;
    ++count_;
    return true;
  }
#endif
  for (size_t i = 0; i < n; ++i)
    if ((chars[i] ^ '0') & 0xfe) return false;
  add(chars);
  return true;
}

void VectorBatch::transpose_inputs() {
  const size_t n = c_.input_lines.size();
  const size_t words = (count_ + 63) / 64;
  for (size_t g = 0; g < groups_; ++g) {
    const std::uint8_t* bytes = &packed_[g * kCapacity];  // byte v: vector v's inputs 8g ..
    for (size_t w = 0; w < words; ++w) {
      std::uint64_t acc[8] = {};  // word w of inputs 8g .. 8g + 7
#if defined(__SSE2__)
      // Sixteen vectors at a time: the top bit of each byte gathered, then the next bit moved up.
      for (size_t q = 0; q < 4; ++q) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 64 * w + 16 * q));
        for (size_t k = 8; k-- > 0;) {
          acc[k] |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(x))} << (16 * q);
          x = _mm_add_epi8(x, x);
        }
      }
#else
      for (size_t b = 0; b < 8; ++b) {
        std::uint64_t x;
        std::memcpy(&x, bytes + 64 * w + 8 * b, 8);  // byte t: vector 64w + 8b + t
        x = transpose8(x);                           // byte k: input 8g + k in those 8 vectors
        for (size_t k = 0; k < 8; ++k) acc[k] |= ((x >> (8 * k)) & 0xff) << (8 * b);
      }
#endif
      for (size_t k = 0; k < 8 && 8 * g + k < n; ++k)
        z_[(c_.input_lines[8 * g + k] - 1) * kWords + w] = acc[k];
    }
  }
}

void VectorBatch::evaluate() {
  // Every byte of the vectors added is written by add() and every word of an input or gate
  // output by the transposition or the sweep; the lines nothing writes stay 0, as in run mode.
  // Words past the vectors added may hold older vectors, which nobody reads.
  transpose_inputs();
  sweep_batch(c_, z_.data());
}

void VectorBatch::clear() { count_ = 0; }

void VectorBatch::append_rows(bool all_lines, std::string* out) const {
  // Eight characters per byte value, bit 0 first.
  static const auto kChars = [] {
    std::array<std::uint64_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v)
      for (unsigned k = 0; k < 8; ++k) t[v] |= std::uint64_t{'0' + ((v >> k) & 1u)} << (8 * k);
    return t;
  }();
  const size_t columns = all_lines ? lines_ : c_.lamp_lines.size();
  const size_t width = columns + 1;
  const size_t base = out->size();
  // Eight characters are written at a time. A group of fewer columns, the last, spills over the
  // row's line break and into the next row's first columns, so it goes first and the groups
  // before it overwrite what it spilled; the last row spills into 8 spare bytes.
  out->resize(base + count_ * width + 8);
  char* rows = out->data() + base;
  static const std::uint64_t kZero[kWords] = {};
  auto column = [&](size_t j) {
    const int line = all_lines ? static_cast<int>(j) + 1 : c_.lamp_lines[j];
    return line ? &z_[(static_cast<size_t>(line) - 1) * kWords] : kZero;
  };
  for (size_t cg = (columns + 7) / 8; cg-- > 0;) {
    const std::uint64_t* words[8];
    for (size_t k = 0; k < 8; ++k) words[k] = 8 * cg + k < columns ? column(8 * cg + k) : kZero;
    for (size_t b = 0; 8 * b < count_; ++b) {
      std::uint64_t x = 0;  // byte k: column 8cg + k in vectors 8b .. 8b + 7
      for (size_t k = 0; k < 8; ++k) x |= ((words[k][b / 8] >> (8 * (b % 8))) & 0xff) << (8 * k);
      x = transpose8(x);  // byte t: vector 8b + t's columns 8cg .. 8cg + 7
      const size_t vectors = std::min<size_t>(8, count_ - 8 * b);
      for (size_t t = 0; t < vectors; ++t) {
        const std::uint64_t chars = kChars[(x >> (8 * t)) & 0xff];
        std::memcpy(rows + (8 * b + t) * width + 8 * cg, &chars, 8);
      }
    }
  }
  for (size_t v = 0; v < count_; ++v) rows[v * width + columns] = '\n';
  out->resize(base + count_ * width);
}

}  // namespace lcs::tool

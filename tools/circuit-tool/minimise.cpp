#include "minimise.h"

#include <tsl/robin_map.h>
#include <tsl/robin_set.h>

#include <algorithm>
#include <queue>

namespace lcs::tool {

namespace {

using Clock = std::chrono::steady_clock;

// Cost of a cover: products first, then literals (a cover has far fewer than 2^32 literals).
using Cost = std::uint64_t;
constexpr Cost kPerProduct = Cost{1} << 32;
Cost cost_of(const Cube& c) { return kPerProduct + static_cast<Cost>(c.literals()); }

// Keys of cubes differ in few bits: mixed, or the table's power-of-two buckets fill unevenly and
// it grows without end.
struct MixHash {
  size_t operator()(std::uint64_t x) const {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return static_cast<size_t>(x);
  }
};

std::uint64_t key_of(const Cube& c) { return (std::uint64_t{c.care} << 32) | c.value; }
Cube cube_of(std::uint64_t k) {
  return {static_cast<std::uint32_t>(k >> 32), static_cast<std::uint32_t>(k)};
}

// Calls f(v) for each vector of the cube until f returns false.
template <typename F>
bool each_vector(const Cube& c, std::uint32_t all, F&& f) {
  const std::uint32_t free = all & ~c.care;
  std::uint32_t sub = 0;
  while (true) {
    if (!f(c.value | sub)) return false;
    if (sub == free) return true;
    sub = (sub - free) & free;  // the next subset of `free`
  }
}

class Deadline {
 public:
  explicit Deadline(std::optional<Clock::time_point> at) : at_(at) {}
  // Looks at the clock once in a while only.
  bool passed() {
    if (!at_) return false;
    if (passed_) return true;
    if (++calls_ % 256 != 0) return false;
    return passed_now();
  }
  // Looks at the clock now: for steps that are long themselves.
  bool passed_now() {
    if (!at_) return false;
    if (!passed_) passed_ = Clock::now() >= *at_;
    return passed_;
  }

 private:
  std::optional<Clock::time_point> at_;
  unsigned calls_ = 0;
  bool passed_ = false;
};

// The order a student reads the products in: by the first input's literal (plain, then
// complemented, then absent), then the next input's, and so on.
void sort_for_reading(std::vector<Cube>* cubes, int n) {
  auto rank = [n](const Cube& c) {
    std::uint64_t r = 0;
    for (int i = 0; i < n; ++i) {
      const std::uint32_t bit = std::uint32_t{1} << (n - 1 - i);
      r = r * 3 + (!(c.care & bit) ? 2 : (c.value & bit) ? 0 : 1);
    }
    return r;
  };
  std::sort(cubes->begin(), cubes->end(),
            [&](const Cube& a, const Cube& b) { return rank(a) < rank(b); });
}

class Minimiser {
 public:
  Minimiser(const VectorSet& on, const VectorSet& dc, std::optional<Clock::time_point> deadline)
      : n_(on.inputs), all_((std::uint32_t{1} << n_) - 1), on_(on), deadline_(deadline) {
    allowed_ = on;
    for (size_t w = 0; w < allowed_.words.size(); ++w) allowed_.words[w] |= dc.words[w];
    for (size_t w = 0; w < on_.words.size(); ++w) on_.words[w] &= ~dc.words[w];
  }

  Minimised run() {
    Minimised r;
    if (!make_primes()) {
      r.cubes = expand_heuristically();
      r.exact = false;
    } else {
      r.exact = cover();
      r.cubes = best_;
    }
    sort_for_reading(&r.cubes, n_);
    return r;
  }

 private:
  bool inside(const Cube& c) const {
    return each_vector(c, all_, [&](std::uint32_t v) { return allowed_.has(v); });
  }

  // Every prime implicant that holds an ON vector; false when the deadline came first.
  bool make_primes() {
    std::vector<std::uint64_t> level;
    for (std::uint32_t v = 0; v < allowed_.size(); ++v)
      if (allowed_.has(v)) level.push_back(key_of({all_, v}));
    while (!level.empty()) {
      tsl::robin_map<std::uint64_t, std::uint32_t, MixHash> index;
      index.reserve(level.size());
      for (std::uint32_t i = 0; i < level.size(); ++i) index.emplace(level[i], i);
      std::vector<char> merged(level.size(), 0);
      tsl::robin_set<std::uint64_t, MixHash> next;
      for (std::uint32_t i = 0; i < level.size(); ++i) {
        if (deadline_.passed()) return false;
        const Cube c = cube_of(level[i]);
        // Each pair once: from the partner whose bit is 0.
        for (std::uint32_t free = c.care & ~c.value; free; free &= free - 1) {
          const std::uint32_t bit = free & (~free + 1);
          auto it = index.find(key_of({c.care, c.value | bit}));
          if (it == index.end()) continue;
          merged[i] = merged[it->second] = 1;
          next.insert(key_of({c.care & ~bit, c.value}));
        }
      }
      for (std::uint32_t i = 0; i < level.size(); ++i) {
        if (merged[i]) continue;
        const Cube c = cube_of(level[i]);
        if (!each_vector(c, all_, [&](std::uint32_t v) { return !on_.has(v); }))
          primes_.push_back(c);
      }
      level.assign(next.begin(), next.end());
      std::sort(level.begin(), level.end());  // the same order on every run
    }
    return true;
  }

  // The cover; true when it is proved minimal.
  bool cover() {
    std::vector<std::int32_t> index_of(allowed_.size(), -1);
    for (std::uint32_t v = 0; v < on_.size(); ++v)
      if (on_.has(v)) {
        index_of[v] = static_cast<std::int32_t>(vectors_);
        ++vectors_;
      }
    covers_.resize(primes_.size());
    covered_by_.resize(vectors_);
    for (std::uint32_t p = 0; p < primes_.size(); ++p) {
      each_vector(primes_[p], all_, [&](std::uint32_t v) {
        if (index_of[v] >= 0) {
          covers_[p].push_back(static_cast<std::uint32_t>(index_of[v]));
          covered_by_[index_of[v]].push_back(p);
        }
        return true;
      });
    }
    count_.assign(vectors_, 0);
    need_.assign(vectors_, 1);
    excluded_.assign(primes_.size(), 0);
    blocked_.assign(primes_.size(), 0);
    uncovered_ = vectors_;
    // A first cover from every prime, the bound to beat.
    greedy();
    best_cost_ = 0;
    for (const Cube& c : best_) best_cost_ += cost_of(c);
    if (deadline_.passed_now()) return false;
    reduce();
    Cost cost = 0;
    for (std::uint32_t p : chosen_) cost += cost_of(primes_[p]);
    search(cost);
    return !stopped_;
  }

  void choose(std::uint32_t p) {
    chosen_.push_back(p);
    for (std::uint32_t v : covers_[p])
      if (count_[v]++ == 0 && need_[v]) --uncovered_;
  }
  void unchoose() {
    const std::uint32_t p = chosen_.back();
    chosen_.pop_back();
    for (std::uint32_t v : covers_[p])
      if (--count_[v] == 0 && need_[v]) ++uncovered_;
  }

  // The primes left for a vector: not excluded.
  std::uint32_t alive_of(std::uint32_t v) const {
    std::uint32_t n = 0;
    for (std::uint32_t p : covered_by_[v]) n += !excluded_[p];
    return n;
  }

  // Before the search: essential primes are taken; a prime whose vectors still to cover another
  // prime covers too, at no more cost, is left out; a vector whose primes all cover another
  // vector needs no care of its own (covering that one covers it). Repeated until nothing
  // changes; each step keeps some minimum cover.
  void reduce() {
    const bool small = primes_.size() <= 4000;
    for (bool changed = true; changed && !deadline_.passed_now();) {
      changed = false;
      for (std::uint32_t v = 0; v < vectors_; ++v) {
        if (!need_[v] || count_[v]) continue;
        if (alive_of(v) == 1)
          for (std::uint32_t p : covered_by_[v])
            if (!excluded_[p]) {
              choose(p);
              changed = true;
              break;
            }
      }
      if (!small) break;
      // Rows: the still-needed vectors of each prime, as sorted lists.
      std::vector<std::vector<std::uint32_t>> rows(primes_.size());
      for (std::uint32_t p = 0; p < primes_.size(); ++p) {
        if (excluded_[p]) continue;
        for (std::uint32_t v : covers_[p])
          if (need_[v] && !count_[v]) rows[p].push_back(v);
        if (rows[p].empty()) excluded_[p] = 1;
      }
      for (std::uint32_t p = 0; p < primes_.size(); ++p) {
        if (excluded_[p]) continue;
        for (std::uint32_t q = 0; q < primes_.size() && !excluded_[p]; ++q) {
          if (q == p || excluded_[q] || rows[q].size() < rows[p].size()) continue;
          if (cost_of(primes_[q]) > cost_of(primes_[p])) continue;
          // Equal rows at equal cost: keep the first.
          if (rows[q].size() == rows[p].size() && cost_of(primes_[q]) == cost_of(primes_[p]) &&
              q > p)
            continue;
          if (std::includes(rows[q].begin(), rows[q].end(), rows[p].begin(), rows[p].end())) {
            excluded_[p] = 1;
            changed = true;
          }
        }
      }
      // Columns: the primes left for each needed vector.
      std::vector<std::vector<std::uint32_t>> cols(vectors_);
      for (std::uint32_t v = 0; v < vectors_; ++v) {
        if (!need_[v] || count_[v]) continue;
        for (std::uint32_t p : covered_by_[v])
          if (!excluded_[p]) cols[v].push_back(p);
        std::sort(cols[v].begin(), cols[v].end());
      }
      for (std::uint32_t a = 0; a < vectors_; ++a) {
        if (!need_[a] || count_[a]) continue;
        for (std::uint32_t b = 0; b < vectors_; ++b) {
          if (b == a || !need_[b] || count_[b] || cols[b].size() < cols[a].size()) continue;
          if (cols[b].size() == cols[a].size() && b < a) continue;  // equal: keep the first
          if (std::includes(cols[b].begin(), cols[b].end(), cols[a].begin(), cols[a].end())) {
            need_[b] = 0;
            --uncovered_;
            changed = true;
          }
        }
      }
    }
  }

  // Greedy from the chosen primes: the prime covering the most vectors not yet covered (fewest
  // literals on a tie), then products that the others cover are dropped. Leaves the state as it
  // found it and the cover in best_.
  void greedy() {
    const size_t depth = chosen_.size();
    auto gain = [&](std::uint32_t p) {
      std::uint32_t g = 0;
      for (std::uint32_t v : covers_[p]) g += count_[v] == 0;
      return g;
    };
    auto better = [&](const std::pair<std::uint32_t, std::uint32_t>& a,
                      const std::pair<std::uint32_t, std::uint32_t>& b) {
      if (a.first != b.first) return a.first < b.first;
      return primes_[a.second].literals() > primes_[b.second].literals();
    };
    std::priority_queue<std::pair<std::uint32_t, std::uint32_t>,
                        std::vector<std::pair<std::uint32_t, std::uint32_t>>, decltype(better)>
        queue(better);
    // Essential primes first.
    for (std::uint32_t v = 0; v < vectors_; ++v)
      if (covered_by_[v].size() == 1 && count_[v] == 0) choose(covered_by_[v][0]);
    for (std::uint32_t p = 0; p < primes_.size(); ++p)
      if (std::uint32_t g = gain(p)) queue.push({g, p});
    while (uncovered_ > 0 && !queue.empty()) {
      auto [g, p] = queue.top();
      queue.pop();
      const std::uint32_t now = gain(p);
      if (now == 0) continue;
      if (now < g) {  // gains only fall: look again with the true one
        queue.push({now, p});
        continue;
      }
      choose(p);
    }
    // Redundant products: every vector of theirs covered by another; the largest kept first.
    std::vector<std::uint32_t> picked(chosen_.begin(), chosen_.end());
    std::vector<std::uint32_t> times(vectors_, 0);
    for (std::uint32_t p : picked)
      for (std::uint32_t v : covers_[p]) ++times[v];
    std::vector<std::uint32_t> order = picked;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return primes_[a].literals() > primes_[b].literals();
    });
    std::vector<char> dropped(primes_.size(), 0);
    for (std::uint32_t p : order) {
      const bool needed = std::any_of(covers_[p].begin(), covers_[p].end(),
                                      [&](std::uint32_t v) { return times[v] == 1; });
      if (needed) continue;
      dropped[p] = 1;
      for (std::uint32_t v : covers_[p]) --times[v];
    }
    best_.clear();
    for (std::uint32_t p : picked)
      if (!dropped[p]) best_.push_back(primes_[p]);
    while (chosen_.size() > depth) unchoose();
  }

  // For a node of the search: the vector to branch on (the one with the fewest primes left) and
  // a lower bound on the cost still to pay: vectors that share no prime need a product each, at
  // least the cheapest of their own. False when some vector has no prime left.
  bool look(std::uint32_t* pick, Cost* bound) {
    std::uint32_t fewest = ~0u;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> candidates;  // primes left, vector
    for (std::uint32_t v = 0; v < vectors_; ++v) {
      if (count_[v] || !need_[v]) continue;
      const std::uint32_t alive = alive_of(v);
      if (alive == 0) return false;
      if (alive < fewest) fewest = alive, *pick = v;
      candidates.push_back({alive, v});
    }
    std::sort(candidates.begin(), candidates.end());
    *bound = 0;
    std::vector<std::uint32_t> marks;
    for (const auto& [alive, v] : candidates) {
      bool free = true;
      for (std::uint32_t p : covered_by_[v])
        if (!excluded_[p] && blocked_[p]) {
          free = false;
          break;
        }
      if (!free) continue;
      Cost cheapest = ~Cost{0};
      for (std::uint32_t p : covered_by_[v]) {
        if (excluded_[p]) continue;
        cheapest = std::min(cheapest, cost_of(primes_[p]));
        blocked_[p] = 1;
        marks.push_back(p);
      }
      *bound += cheapest;
    }
    for (std::uint32_t p : marks) blocked_[p] = 0;
    return true;
  }

  // Branch and bound below the chosen primes, whose cost is `cost`.
  void search(Cost cost) {
    if (stopped_) return;
    if (deadline_.passed_now()) {
      stopped_ = true;
      return;
    }
    if (uncovered_ == 0) {
      if (cost < best_cost_) {
        best_cost_ = cost;
        best_.clear();
        for (std::uint32_t p : chosen_) best_.push_back(primes_[p]);
      }
      return;
    }
    std::uint32_t pick = 0;
    Cost bound = 0;
    if (!look(&pick, &bound) || cost + bound >= best_cost_) return;
    auto gain = [&](std::uint32_t p) {
      std::uint32_t g = 0;
      for (std::uint32_t v : covers_[p]) g += count_[v] == 0 && need_[v];
      return g;
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranked;
    for (std::uint32_t p : covered_by_[pick])
      if (!excluded_[p]) ranked.push_back({gain(p), p});
    std::stable_sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first > b.first;
      return primes_[a.second].literals() < primes_[b.second].literals();
    });
    // Each branch takes one prime of the vector; the later branches leave out the earlier ones.
    std::vector<std::uint32_t> excluded_here;
    for (const auto& [g, p] : ranked) {
      choose(p);
      search(cost + cost_of(primes_[p]));
      unchoose();
      if (stopped_) break;
      excluded_[p] = 1;
      excluded_here.push_back(p);
    }
    for (std::uint32_t p : excluded_here) excluded_[p] = 0;
  }

  // Without the primes: each ON vector not yet covered grows into a prime, literal by literal,
  // then products the others cover are dropped.
  std::vector<Cube> expand_heuristically() {
    VectorSet covered(n_);
    std::vector<Cube> cubes;
    for (std::uint32_t v = 0; v < on_.size(); ++v) {
      if (!on_.has(v) || covered.has(v)) continue;
      Cube c{all_, v};
      // Drop first the literal whose removal covers the most ON vectors not yet covered.
      while (true) {
        int best_gain = -1;
        Cube best{};
        for (std::uint32_t bits = c.care; bits; bits &= bits - 1) {
          const std::uint32_t bit = bits & (~bits + 1);
          const Cube half{c.care & ~bit, c.value & ~bit};
          const Cube other{c.care, (c.value ^ bit)};
          if (!inside(other)) continue;
          int g = 0;
          each_vector(other, all_, [&](std::uint32_t u) {
            g += on_.has(u) && !covered.has(u);
            return true;
          });
          if (g > best_gain) best_gain = g, best = half;
        }
        if (best_gain < 0) break;
        c = best;
      }
      each_vector(c, all_, [&](std::uint32_t u) {
        covered.add(u);
        return true;
      });
      cubes.push_back(c);
    }
    // Redundant products, smallest first.
    std::vector<std::uint32_t> times(on_.size(), 0);
    for (const Cube& c : cubes)
      each_vector(c, all_, [&](std::uint32_t u) {
        times[u] += on_.has(u);
        return true;
      });
    std::vector<size_t> order(cubes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return cubes[a].literals() > cubes[b].literals(); });
    std::vector<char> dropped(cubes.size(), 0);
    for (size_t i : order) {
      bool needed = !each_vector(cubes[i], all_,
                                 [&](std::uint32_t u) { return !(on_.has(u) && times[u] == 1); });
      if (needed) continue;
      dropped[i] = 1;
      each_vector(cubes[i], all_, [&](std::uint32_t u) {
        times[u] -= on_.has(u);
        return true;
      });
    }
    std::vector<Cube> kept;
    for (size_t i = 0; i < cubes.size(); ++i)
      if (!dropped[i]) kept.push_back(cubes[i]);
    return kept;
  }

  int n_;
  std::uint32_t all_;
  VectorSet on_, allowed_;
  Deadline deadline_;
  std::vector<Cube> primes_;
  std::uint32_t vectors_ = 0;                           // ON vectors, numbered
  std::vector<std::vector<std::uint32_t>> covers_;      // per prime: its ON vectors
  std::vector<std::vector<std::uint32_t>> covered_by_;  // per ON vector: its primes
  std::vector<std::uint32_t> count_;                    // per ON vector: chosen primes on it
  std::vector<char> excluded_;                          // per prime: left out in this branch
  std::vector<char> need_;                              // per ON vector: to be covered itself
  std::vector<char> blocked_;                           // scratch of the lower bound
  std::vector<std::uint32_t> chosen_;
  std::uint32_t uncovered_ = 0;
  Cost best_cost_ = 0;
  std::vector<Cube> best_;
  bool stopped_ = false;
};

}  // namespace

Minimised minimise(const VectorSet& on, const VectorSet& dc,
                   std::optional<std::chrono::steady_clock::time_point> deadline) {
  if (on.inputs <= kAlwaysExactInputs) deadline.reset();
  return Minimiser(on, dc, deadline).run();
}

}  // namespace lcs::tool

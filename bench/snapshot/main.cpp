// The cloud snapshot's own work on a realistic 10 MB ledger, against the least any reader of it must do.
//
// Work: normalise the baseline, local and cloud copies (as decoded JSON), merge them (which validates the result
// as a backup), and the two comparisons a sync run makes afterwards (local against merged, merged against cloud).
// Reference: one JSON parse of the snapshot's text plus one serialisation of it. Local and cloud differ from the
// baseline in a few rows each. Median of several runs.

#include "core/sync/cloudsnapshot.h"
#include "../common/snapshotgenerator.h"

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using marqen::bench::generateSnapshot;
using marqen::sync::CloudSnapshot;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 7;

// A copy with a few customers renamed (those with index ≡ parity mod 997).
Json edited(const Json &base, int parity, const char *tag)
{
    Json s = base;
    Json &customers = s["customers"];
    for (std::size_t i = std::size_t(parity); i < customers.size(); i += 997)
        customers[i]["name"] = std::string(tag) + std::to_string(i);
    return s;
}

template <typename F>
double medianMs(F &&work)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Json base = generateSnapshot();
    const Json local = edited(base, 1, "L");
    const Json cloud = edited(base, 500, "C");
    const std::string text = base.dump();
    std::printf("snapshot: %.1f MB, %zu customers, %zu invoices, %zu ledger entries\n", double(text.size()) / 1e6,
                base.at("customers").size(), base.at("invoices").size(), base.at("ledger_entries").size());

    std::size_t sink = 0;
    const double reference = medianMs([&] {
        const Json parsed = Json::parse(text);
        sink += parsed.dump().size();
    });
    const double work = medianMs([&] {
        const Json b = CloudSnapshot::normalize(base);
        const Json l = CloudSnapshot::normalize(local);
        const Json c = CloudSnapshot::normalize(cloud);
        const Json merged = CloudSnapshot::merge(b, l, c);
        sink += CloudSnapshot::same(l, merged) + CloudSnapshot::same(merged, c);
    });
    const double texts = medianMs([&] {
        sink += CloudSnapshot::canonical(local).size() + CloudSnapshot::canonical(cloud).size();
    });

    std::printf("reference: one parse + one serialise      %8.1f ms\n", reference);
    std::printf("normalise x3 + merge + two comparisons    %8.1f ms  ratio %.2f (target <= 3)\n", work,
                work / reference);
    std::printf("(two whole canonical texts built          %8.1f ms  ratio %.2f)\n", texts, texts / reference);
    return sink == 0 ? 1 : 0;
}

/*
 * Samples a module's eight temperatures, works out a new offset for each chosen channel and, in a
 * second step, writes the offsets and samples again to prove them. Measure fills a CalibrationRun
 * that ApplyOffsets takes back and completes, so ApplyOffsets needs a run that ended with status
 * Ok and was not cancelled. AnyToWrite tells the caller in between whether there is anything to
 * write.
 */
#include "profile/CalibrationRun.h"

#include <thread>

namespace vx16t::profile {

namespace {

using Samples = std::array<std::vector<std::int16_t>, reg::kChannels>;

// N reads of the eight temperatures, one interval apart.
LinkStatus sample(ModuleLink& link, const CalibrationPlan& plan, const SampleProgress& progress,
                  Samples& samples, bool& cancelled)
{
    // Due times count from this start, not from the end of the last read, so slow replies do not
    // add up: at a 1000 ms interval the reads fall due at 0, 1000 and 2000 ms.
    auto slot = std::chrono::steady_clock::now();
    for (int n = 0; n < plan.samples; ++n) {
        if (n > 0) {
            slot += plan.interval;
            if (!plan.waitUntil) {
                std::this_thread::sleep_until(slot);
            } else if (!plan.waitUntil(slot)) {
                cancelled = true;
                return LinkStatus::Ok;
            }
        }
        std::vector<std::uint16_t> temps;
        if (const LinkStatus status = link.read(reg::kTempFirst, reg::kChannels, temps);
            status != LinkStatus::Ok)
            return status;
        // The registers hold signed tenths: 0xFFFB becomes -5, or -0.5 °C. A short reply leaves
        // the later channels one sample fewer.
        for (std::size_t i = 0; i < reg::kChannels && i < temps.size(); ++i)
            samples[i].push_back(static_cast<std::int16_t>(temps[i]));
        if (progress && !progress(n + 1, plan.samples)) {
            cancelled = true;
            return LinkStatus::Ok;
        }
    }
    return LinkStatus::Ok;
}

} // namespace

CalibrationRun Measure(ModuleLink& link, const CalibrationPlan& plan,
                       const SampleProgress& progress)
{
    CalibrationRun run;
    Certificate& cert = run.certificate;
    cert.reference = plan.reference;
    cert.samples = plan.samples;
    cert.intervalMs = int(plan.interval.count());
    std::vector<std::uint16_t> values;
    // A failed read here leaves moduleId empty or station 0 and the run goes on; only the offsets
    // and the samples can end it.
    if (link.read(reg::kRandomId, 1, values) == LinkStatus::Ok && !values.empty())
        cert.moduleId = values.front();
    if (link.read(reg::kStation, 1, values) == LinkStatus::Ok && !values.empty())
        cert.station = values.front();
    run.status = link.read(reg::kOffsetFirst, reg::kChannels, run.offsets);
    if (run.status != LinkStatus::Ok)
        return run;
    Samples before;
    run.status = sample(link, plan, progress, before, run.cancelled);
    if (run.status != LinkStatus::Ok || run.cancelled)
        return run;
    for (const int ch : plan.channels) {
        const auto i = std::size_t(ch - 1);
        ChannelCalibration c;
        c.channel = ch;
        c.offsetBefore = static_cast<std::int16_t>(run.offsets[i]);
        c.before = Summarize(before[i]);
        c.proposal = ProposeOffset(c.before, c.offsetBefore, plan.reference);
        cert.channels.push_back(c);
    }
    return run;
}

bool AnyToWrite(const CalibrationRun& run)
{
    for (const ChannelCalibration& c : run.certificate.channels) {
        if (c.proposal.verdict == Verdict::Ok)
            return true;
    }
    return false;
}

void ApplyOffsets(ModuleLink& link, const CalibrationPlan& plan, CalibrationRun& run,
                  const SampleProgress& progress)
{
    // Starts from the offsets as read, so a channel without an Ok verdict is written back its old
    // value.
    std::vector<std::uint16_t> offsets = run.offsets;
    for (const ChannelCalibration& c : run.certificate.channels) {
        if (c.proposal.verdict == Verdict::Ok)
            offsets[std::size_t(c.channel - 1)] = static_cast<std::uint16_t>(c.proposal.newOffset);
    }
    // Set before the request: if the write fails, offsetAfter stays empty and the channel fails,
    // instead of counting as not written yet.
    run.certificate.applied = true;
    run.status = link.write({Item::Offsets, offsets});
    if (run.status != LinkStatus::Ok)
        return;
    run.written = true;
    std::vector<std::uint16_t> readBack;
    run.status = link.read(reg::kOffsetFirst, reg::kChannels, readBack);
    if (run.status != LinkStatus::Ok)
        return;
    Samples after;
    const LinkStatus sampled = sample(link, plan, progress, after, run.cancelled);
    for (ChannelCalibration& c : run.certificate.channels) {
        if (c.proposal.verdict != Verdict::Ok)
            continue;
        const auto i = std::size_t(c.channel - 1);
        c.offsetAfter = static_cast<std::int16_t>(readBack[i]);
        // The read-back is kept even when the second sampling fails or is cancelled, but a partial
        // set of samples is not summarized: after stays empty and the channel cannot pass.
        if (sampled == LinkStatus::Ok && !run.cancelled)
            c.after = Summarize(after[i]);
    }
    run.status = sampled;
}

} // namespace vx16t::profile

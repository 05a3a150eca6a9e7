#pragma once
// The steps of an offset calibration over a module's line, shared by vx16t-cli calibrate and the
// window's "工具 → 校准偏移...": measure (the module's identifier, station and offsets, then the
// samples) and, once confirmed, write the new offsets, read them back and sample again.

#include "profile/Certificate.h"
#include "profile/profile.h"

#include <chrono>
#include <functional>

namespace vx16t::profile {

struct CalibrationPlan {
    int reference = 0; // tenths
    std::vector<int> channels{1, 2, 3, 4, 5, 6, 7, 8};
    int samples = 10;
    std::chrono::milliseconds interval{1000}; // between two samples
    // Waits until the next sample is due; false when the run is to stop instead. Sleeps when
    // left empty.
    std::function<bool(std::chrono::steady_clock::time_point due)> waitUntil;
};

// Told after each sample (done of total); false cancels before the next.
using SampleProgress = std::function<bool(int done, int total)>;

struct CalibrationRun {
    LinkStatus status = LinkStatus::Ok; // of the request that failed, if one did
    bool cancelled = false;
    bool written = false;               // the module took the new offsets
    Certificate certificate;            // time, port and station are the caller's to set
    std::vector<std::uint16_t> offsets; // as read before
};

// Reads what the certificate needs and samples every channel; each chosen channel gets its
// summary and its proposed offset.
CalibrationRun Measure(ModuleLink& link, const CalibrationPlan& plan,
                       const SampleProgress& progress = {});
// Whether Measure found any offset to write.
bool AnyToWrite(const CalibrationRun& run);
// Writes the proposed offsets (one request for all eight, the others as they were), reads them
// back and samples again; the certificate then says whether each channel passed.
void ApplyOffsets(ModuleLink& link, const CalibrationPlan& plan, CalibrationRun& run,
                  const SampleProgress& progress = {});

} // namespace vx16t::profile

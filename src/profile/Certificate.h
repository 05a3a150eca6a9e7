#pragma once
// The calibration of a module's offsets as a certificate: the module, the reference, and per
// channel the offset, mean and spread before and after, the samples, the time and the result;
// as JSON (keys never translated) and as HTML (for the screen, the file and the PDF).

#include "profile/calibration.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace vx16t::profile {

struct ChannelCalibration {
    int channel = 1; // 1..8
    int offsetBefore = 0;
    SampleSummary before;
    OffsetProposal proposal;
    std::optional<int> offsetAfter; // read back after the write
    std::optional<SampleSummary> after;

    // Calibrated: a new offset could be worked out and, when written, holds and brings the mean
    // within the tolerance.
    bool passed(bool applied, int reference) const;
};

struct Certificate {
    QDateTime time;
    QString port; // "COM1 (/dev/ttyUSB0, 9600 8N1)"
    int station = 0;
    std::optional<int> moduleId;
    int reference = 0; // tenths
    int samples = 0;   // per channel, before and after
    int intervalMs = 0;
    bool applied = false; // the new offsets were written
    std::vector<ChannelCalibration> channels;

    bool passed() const; // every channel passed
};

// Why a channel did not pass, or "合格" / "可写入" (not yet written), in the running language.
QString ResultText(const ChannelCalibration& channel, bool applied, int reference);
// Tenths as degrees with two decimals for a mean ("0.05"), one for the rest ("-0.3").
QString MeanText(double tenths);

QJsonObject CertificateJson(const Certificate& certificate);
QString CertificateHtml(const Certificate& certificate);

} // namespace vx16t::profile

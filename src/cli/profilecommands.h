#pragma once
// `profile save|check|apply FILE`: a module read into a profile, compared with one, or brought to
// one over the line, the module followed to its new station and line settings.

#include "cli/arguments.h"
#include "cli/output.h"
#include "profile/profile.h"

#include <QTextStream>
#include <memory>

namespace vx16t {
class RtuSearchLine;
}

namespace vx16t::cli {

class Session;

// The address that the options open: their station and line; std::nullopt when the rate is none
// of the module's.
std::optional<profile::Address> AddressOf(const Options& options);

// The module over vx16t-cli's sessions: one session per address, each request judged as every
// command's. The faults of the tries that the profile's apply makes on purpose (a probe at the
// old settings) are kept, not told; the last one is there to tell.
class SessionLink final : public profile::CatalogueLink {
public:
    SessionLink(const Options& options, QTextStream& err);
    ~SessionLink() override;

    profile::LinkStatus open();
    profile::LinkStatus moveTo(const profile::Address& address) override;
    SearchLine* searchLine() override;

    // What the last failed request said, in the tool's words.
    QString lastFault() const { return m_lastFault; }
    // "站 5, COM1 (/dev/ttyUSB0, 19200 8E1)".
    QString where(const profile::Address& address) const;

protected:
    profile::LinkStatus request(const Operation& op, const FieldValues& fields,
                                std::vector<std::uint16_t>* registers) override;

private:
    profile::LinkStatus finish(int code);

    Options m_options;
    QTextStream& m_err;
    QString m_faults;
    QTextStream m_faultStream{&m_faults};
    QString m_lastFault;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<RtuSearchLine> m_searchLine; // over m_session's client
};

// The exit code of a link's status: kExitNoReply, kExitBadReply, kExitUsage for a lost port.
int ExitCodeOf(profile::LinkStatus status);

// The profile commands; the exit code.
int RunProfile(const Options& options, Output& out, QTextStream& err);

} // namespace vx16t::cli

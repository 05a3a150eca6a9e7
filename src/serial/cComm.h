#pragma once
// The port object: the system's one access to a serial port. Lists the ports that open, opens one
// with line settings, writes frames, polls for received bytes on a borrowed timer and raises
// OnComm once the line has been quiet for more than QuietGap ms after a reception.

#include "protocol/frame.h"
#include "serial/sio.h"
#include "serial/ticks.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace vx16t {

class cComm : public QObject {
    Q_OBJECT
public:
    // The library and the tick counter are borrowed and must outlive the object.
    explicit cComm(SioLibrary& library, TickCounter& ticks, QObject* parent = nullptr);
    ~cComm() override; // stops the poll timer, then CloseComm

    static constexpr std::chrono::milliseconds kPollInterval{50};
    static constexpr std::int32_t kQuietGapMs = 100;
    static constexpr std::size_t kReadChunkSize = 1024;
    static constexpr std::size_t kRxBufferSize = 20480;
    static constexpr std::int32_t kMaxPorts = 100;

    // Results of OpenComm.
    static constexpr std::int32_t kOpened = 0;
    static constexpr std::int32_t kLibraryRefused = 1; // the port is closed again
    static constexpr std::int32_t kAlreadyOpen = 2;
    static constexpr std::int32_t kRateNotInTable = 3;

    // Why the last OpenComm did not open, finer than its result: a port held by another program
    // (Busy) is told apart from one that is missing or refused.
    enum class OpenError {
        None,
        AlreadyOpen,
        RateNotInTable,
        NoDevice,
        Busy,
        Refused,
        SettingRefused,
        Unreachable, // a network line's gateway refused, is unknown or did not answer
    };
    Q_ENUM(OpenError)

    // Stops the timer, sets it to 50 ms and polls on its ticks from then on.
    void InitObject(QTimer* oFrmTimer);
    // Replaces the list by 100 elements: the ports 1..100 that open, ascending, then zeros.
    // Returns how many opened. Not to be called while a port is open.
    std::int32_t GetComPortList(std::vector<std::int32_t>& outComPortList);
    // 0 opened, 1 the library refused (the port is closed again), 2 a port is already open,
    // 3 the rate is not in the rate table. StopBit 0/1 = one/two; Parity 0/1/2 = none/odd/even.
    std::int32_t OpenComm(std::int32_t ComPort, std::int32_t Baudrate, std::int32_t StopBit,
                          std::int32_t Parity);
    void CloseComm();
    // Writes all bytes within the write time-out, then raises OnSend. False when the write failed
    // or did not finish in time.
    bool SendData(const Bytes& arrData);
    // The bytes received since the last GetData, emptying the store. With nothing waiting, the one
    // byte at the start of the store (0 when nothing ever came).
    Bytes GetData();
    // Drops whatever waits in the store, in the library and in the driver, so that late bytes
    // cannot spoil the next reply. A reception under way ends with them: no OnComm follows for
    // bytes nobody will see.
    void DiscardPending();
    // While on, bytes that reach the open port are taken at once, by a poll outside the timer
    // followed by InputPolled, besides the timer's polls; for a reader that knows when its reply
    // is complete and should not wait for the next tick. The quiet gap is measured as ever. Off
    // at first; a library that cannot tell when bytes come leaves it to the timer.
    void SetPromptInput(bool on);
    bool PromptInput() const { return m_promptInput; }

    std::int32_t DataLen() const { return m_DataLen; }
    bool PortOpen() const { return m_PortOpen; }
    OpenError LastOpenError() const { return m_LastOpenError; }
    // The open port's driver refused to set DTR or RTS. The port works all the same: the module
    // needs neither line.
    bool ModemLinesRefused() const { return m_PortOpen && m_ModemLinesRefused; }
    // The open port is a network line (tcp://HOST:PORT): the gateway keeps line settings of its
    // own, so the rate, stop bits and parity chosen here do not reach the module's line.
    bool NetworkLine() const { return m_PortOpen && m_library.isNetworkLine(m_PortNo); }
    // Bytes on the open port take their time on a wire (linetiming.h's rules on stale replies).
    bool LineHasWireTime() const { return m_PortOpen && m_library.lineHasWireTime(m_PortNo); }
    std::int32_t PortNo() const { return m_PortNo; }
    std::int16_t BaudCode() const { return m_BaudCode; }
    std::int16_t ParityCode() const { return m_ParityCode; }
    std::int16_t StopBitsCode() const { return m_StopBitsCode; }
    std::int32_t QuietGap() const { return m_QuietGap; }

signals:
    void OnComm();
    void OnSend(const vx16t::Bytes& SendBytes);
    // The open port was lost (adapter unplugged, peer gone). Raised once; the port is closed.
    void PortLost();
    // CloseComm closed the open port (not raised for a lost port, nor at destruction).
    void PortClosed();
    // A poll outside the timer took what had come (SetPromptInput).
    void InputPolled();

private:
    void poll(); // one tick of the poll timer
    bool ConfigurePort();
    void noticeLostPort();
    void closePort();
    void promptPoll();

    SioLibrary& m_library;
    TickCounter& m_ticks;
    QPointer<QTimer> m_oTimer;

    // Both buffers are made once, with the object; a poll allocates nothing.
    std::vector<char> m_ReadChunk;
    Bytes m_RxBuffer;
    std::uint32_t m_LastRxTick = 0;
    bool m_RxIdle = true;
    std::int32_t m_QuietGap = kQuietGapMs;
    std::int32_t m_DataLen = 0;
    bool m_PortOpen = false;
    bool m_promptInput = false;
    OpenError m_LastOpenError = OpenError::None;
    bool m_ModemLinesRefused = false;

    // Line settings; the constructor gives them their first values from the line tables.
    std::int32_t m_PortNo = 0;
    std::int16_t m_BaudCode = 0;
    std::int16_t m_ParityCode = 0;
    std::int16_t m_DataBitsCode = 0;
    std::int16_t m_StopBitsCode = 0;
    std::int16_t m_HwFlow = 0;
    std::int16_t m_SwFlow = 0;
    std::int16_t m_DtrState = 0;
    std::int16_t m_RtsState = 0;
};

} // namespace vx16t

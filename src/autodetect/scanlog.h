#pragma once
// The monitor lines of a scan and the rules by which the window picks the found port and rate
// in its port panel. The one place for these texts.

#include "protocol/frame.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>

namespace vx16t::ScanLog {

// "COM-5, 波特率 = 19200": one attempt, as every line below names it.
QString AttemptText(std::int32_t port, std::int32_t rate);
// "开始检测: COM-5, 波特率 = 19200"
QString StartDetectLine(std::int32_t port, std::int32_t rate);
// "完成检测: COM-5, 波特率 = 19200, 通讯正常", or "..., 通讯超时" when nothing valid came back.
QString EndDetectLine(std::int32_t port, std::int32_t rate, bool isOK);
// "收到: " CR LF "    " and the hex text: two monitor lines once AppendMonitor adds its CR LF.
QString RecvDataLine(const Bytes& outData);
// Bytes that are no valid reply, shown the same way under their own heading.
QString NoiseLine(const Bytes& bytes);
// A valid reply that a second probe at the same rate did not confirm, shown the same way.
QString UnconfirmedLine(const Bytes& bytes);
// "串口已断开: COM-5, 波特率 = 19200": the attempt's port was lost.
QString PortLostLine(std::int32_t port, std::int32_t rate);
// "检测完成!"
QString AllOKLine();
// "检测已停止": the technician stopped the scan.
QString CancelledLine();

// The entry of the port list whose text is "COM" and the port number; -1 when there is none.
int PortEntryIndex(const QStringList& entries, std::int32_t port);
// The first entry of the rate list whose text, read as a number, equals the rate; -1 for none.
int RateEntryIndex(const QStringList& entries, std::int32_t rate);
// The station a found module answered at: the station byte of its reply, when it is one the
// window can address (0 to 247); nothing otherwise.
std::optional<int> FoundStation(const Bytes& reply);

} // namespace vx16t::ScanLog

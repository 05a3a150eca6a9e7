<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Notice</name>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
</context>
<context>
    <name>calibration</name>
    <message>
        <source>断线, 不校准</source>
        <translation>open, not calibrated</translation>
    </message>
    <message>
        <source>没有读数, 不校准</source>
        <translation>no readings, not calibrated</translation>
    </message>
    <message>
        <source>离散 %1 °C 超过 %2 °C, 读数不稳定, 不校准</source>
        <translation>spread %1 °C above %2 °C, readings unsteady, not calibrated</translation>
    </message>
    <message>
        <source>新的偏移值 %1 超出模块的设置范围 -12.8~12.7, 不校准</source>
        <translation>new offset %1 outside the module&apos;s range -12.8~12.7, not calibrated</translation>
    </message>
    <message>
        <source>可写入 (未写入)</source>
        <translation>can be written (not written)</translation>
    </message>
    <message>
        <source>偏移值写入 %1, 读回 %2</source>
        <translation>offset written %1, read back %2</translation>
    </message>
    <message>
        <source>校准后均值 %1 °C 不在参考温度 ±%2 °C 以内</source>
        <translation>mean after calibration %1 °C not within ±%2 °C of the reference</translation>
    </message>
    <message>
        <source>合格</source>
        <translation>passed</translation>
    </message>
    <message>
        <source>VX16-T 偏移校准证书</source>
        <translation>VX16-T offset calibration certificate</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>模块 ID</source>
        <translation>Module ID</translation>
    </message>
    <message>
        <source>未读到</source>
        <translation>not read</translation>
    </message>
    <message>
        <source>参考温度</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>采样</source>
        <translation>Samples</translation>
    </message>
    <message>
        <source>每个通道 %1 次, 间隔 %2 ms</source>
        <translation>%1 per channel, %2 ms apart</translation>
    </message>
    <message>
        <source>判据</source>
        <translation>Criteria</translation>
    </message>
    <message>
        <source>离散不超过 %1 °C; 校准后均值在参考温度 ±%2 °C 以内</source>
        <translation>spread at most %1 °C; mean after calibration within ±%2 °C of the reference</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>偏移值 (前)</source>
        <translation>Offset (before)</translation>
    </message>
    <message>
        <source>均值 (前)</source>
        <translation>Mean (before)</translation>
    </message>
    <message>
        <source>离散 (前)</source>
        <translation>Spread (before)</translation>
    </message>
    <message>
        <source>偏移值 (后)</source>
        <translation>Offset (after)</translation>
    </message>
    <message>
        <source>均值 (后)</source>
        <translation>Mean (after)</translation>
    </message>
    <message>
        <source>离散 (后)</source>
        <translation>Spread (after)</translation>
    </message>
</context>
<context>
    <name>cli</name>
    <message>
        <source>watch 轮流读取 --stations 中的各站, 不用 --station。</source>
        <translation>watch polls each station of --stations in turn; --station is not used with it.</translation>
    </message>
    <message>
        <source>应答错误</source>
        <translation>bad reply</translation>
    </message>
    <message>
        <source>  站 %1: 轮询 %2 次, 无应答 %3 次, 应答错误 %4 次。</source>
        <translation>  station %1: %2 polls, %3 without reply, %4 with a bad reply.</translation>
    </message>
    <message>
        <source>--%1 %2: 应为 %3~%4 的整数。</source>
        <translation>--%1 %2: takes a whole number from %3 to %4.</translation>
    </message>
    <message>
        <source>通道 %1: 应为 1~8。</source>
        <translation>channel %1: the channel is 1 to 8.</translation>
    </message>
    <message>
        <source>%1 %2: 应为 %3 之一。</source>
        <translation>%1 %2: takes one of %3.</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>type</translation>
    </message>
    <message>
        <source>停止位 %1: 应为 1、1.5 或 2。</source>
        <translation>stop bits %1: stop bits are 1, 1.5 or 2.</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>parity</translation>
    </message>
    <message>
        <source>波特率 %1: 模块支持 %2。</source>
        <translation>baud rate %1: the module takes %2.</translation>
    </message>
    <message>
        <source>内部错误: 请求目录中没有功能码 %1、寄存器 %2、数量 %3 的操作。</source>
        <translation>internal error: the catalogue has no operation with function %1, register %2, count %3.</translation>
    </message>
    <message>
        <source>用法: vx16t-cli %1</source>
        <translation>usage: vx16t-cli %1</translation>
    </message>
    <message>
        <source>站地址 %1: 应为 1~247 (0 是广播地址)。</source>
        <translation>station address %1: a station address is 1 to 247 (0 is the broadcast address).</translation>
    </message>
    <message>
        <source>set %1: 可设置 offset, offsets, type, types, station, baud, stop, parity。</source>
        <translation>set %1: can set offset, offsets, type, types, station, baud, stop, parity.</translation>
    </message>
    <message>
        <source>read %1: 可读取 %2。</source>
        <translation>read %1: can read %2.</translation>
    </message>
    <message>
        <source>--force 只用于 set offset 和 set offsets。</source>
        <translation>--force is for set offset and set offsets only.</translation>
    </message>
    <message>
        <source>--ports %1: 端口号应为 1~255，如 1-16、1,3,5 或设备路径。</source>
        <translation>--ports %1: ports are 1 to 255, like 1-16, 1,3,5 or a device path.</translation>
    </message>
    <message>
        <source>--ports &quot;%1&quot;: 没有要检测的端口。</source>
        <translation>--ports &quot;%1&quot;: no port to scan.</translation>
    </message>
    <message>
        <source>--bauds %1: 应为以逗号分隔的波特率，可用 %2。</source>
        <translation>--bauds %1: takes comma-separated rates of %2.</translation>
    </message>
    <message>
        <source>--bauds &quot;%1&quot;: 没有要检测的波特率。</source>
        <translation>--bauds &quot;%1&quot;: no rate to scan.</translation>
    </message>
    <message>
        <source>命令:</source>
        <translation>Commands:</translation>
    </message>
    <message>
        <source>设置文件 %1 格式错误, 其中的 [%2] 端口映射未被读取。</source>
        <translation>the settings file %1 cannot be parsed; its [%2] port map is not used.</translation>
    </message>
    <message>
        <source>设置文件 %1 无法读取, 其中的 [%2] 端口映射未被读取。</source>
        <translation>the settings file %1 cannot be read; its [%2] port map is not used.</translation>
    </message>
    <message>
        <source>VX16-T 八通道热电偶模块的命令行工具</source>
        <translation>Command-line tool for the VX16-T eight-channel thermocouple module</translation>
    </message>
    <message>
        <source>显示帮助</source>
        <translation>Show this help.</translation>
    </message>
    <message>
        <source>显示版本</source>
        <translation>Show the version.</translation>
    </message>
    <message>
        <source>波特率, 默认 9600</source>
        <translation>Line rate, default 9600</translation>
    </message>
    <message>
        <source>停止位 1|2, 默认 1</source>
        <translation>Stop bits 1|2, default 1</translation>
    </message>
    <message>
        <source>校验 none|odd|even, 默认 none</source>
        <translation>Parity none|odd|even, default none</translation>
    </message>
    <message>
        <source>站地址, 每个请求都用它, 默认 0</source>
        <translation>Station address for every request, default 0</translation>
    </message>
    <message>
        <source>应答超时毫秒, 默认 500</source>
        <translation>Reply time-out in ms, default 500</translation>
    </message>
    <message>
        <source>无应答或校验错时重试次数, 默认 1</source>
        <translation>Retries after no reply or a failed check, default 1</translation>
    </message>
    <message>
        <source>输出格式 text|json|csv, 默认 text</source>
        <translation>Output format text|json|csv, default text</translation>
    </message>
    <message>
        <source>在 stderr 上显示每一帧</source>
        <translation>Every frame as hex on stderr</translation>
    </message>
    <message>
        <source>set offset(s): 写入模块设置范围 -12.8~12.7 之外的偏移值</source>
        <translation>set offset(s): write an offset outside the module&apos;s range -12.8~12.7</translation>
    </message>
    <message>
        <source>watch: 读取间隔毫秒, 默认 1000</source>
        <translation>watch: poll interval in ms, default 1000</translation>
    </message>
    <message>
        <source>watch: 输出的行数 (用 --stations 时为每站的行数), 0 为不停, 默认 0</source>
        <translation>watch: rows to write (with --stations: rows per station), 0 for no end, default 0</translation>
    </message>
    <message>
        <source>scan: 端口范围, 默认 1-16</source>
        <translation>scan: ports to try, default 1-16</translation>
    </message>
    <message>
        <source>。请用 --help 查看用法。</source>
        <translation>; see --help.</translation>
    </message>
    <message>
        <source>--%1 只用于 watch。</source>
        <translation>--%1 is for watch only.</translation>
    </message>
    <message>
        <source>--baud %1: 应为 %2 之一。</source>
        <translation>--baud %1: takes one of %2.</translation>
    </message>
    <message>
        <source>--parity %1: 应为 none、odd 或 even。</source>
        <translation>--parity %1: parity is none, odd or even.</translation>
    </message>
    <message>
        <source>--format %1: 应为 text、json 或 csv。</source>
        <translation>--format %1: format is text, json or csv.</translation>
    </message>
    <message>
        <source>请用 --port 指定串口，如 --port COM1 或 --port /dev/ttyUSB0。</source>
        <translation>--port is needed, like --port COM1 or --port /dev/ttyUSB0.</translation>
    </message>
    <message>
        <source>模块返回了列表之外的代码: %1。</source>
        <translation>the module returned codes outside its lists: %1.</translation>
    </message>
    <message>
        <source>已发送重启命令</source>
        <translation>restart sent</translation>
    </message>
    <message>
        <source>写入已被应答，但无法读回。</source>
        <translation>written, but the read-back failed.</translation>
    </message>
    <message>
        <source>%1 写入 %2, 读回 %3</source>
        <translation>%1 written %2, read back %3</translation>
    </message>
    <message>
        <source>模块没有保持写入的值: %1。请检查值是否在模块的范围内。</source>
        <translation>the module did not keep the written value: %1. Check that the value is within the module&apos;s range.</translation>
    </message>
    <message>
        <source>已保存。模块在重启后使用新的设置 (vx16t-cli restart)。</source>
        <translation>Stored. The module uses the new setting after a restart (vx16t-cli restart).</translation>
    </message>
    <message>
        <source>没有对应的设备</source>
        <translation>no device</translation>
    </message>
    <message>
        <source>无法打开: %1</source>
        <translation>cannot open: %1</translation>
    </message>
    <message>
        <source>串口不支持该波特率</source>
        <translation>rate refused by the port</translation>
    </message>
    <message>
        <source>通讯正常</source>
        <translation>found</translation>
    </message>
    <message>
        <source>检测完成: 在 %1 %2 波特找到模块。</source>
        <translation>Scan finished: module found at %1 %2 baud.</translation>
    </message>
    <message>
        <source>串口已断开</source>
        <translation>port lost</translation>
    </message>
    <message>
        <source>通讯超时</source>
        <translation>timeout</translation>
    </message>
    <message>
        <source>收到无效数据</source>
        <translation>invalid reply</translation>
    </message>
    <message>
        <source>检测完成: 没有找到模块。</source>
        <translation>Scan finished: no module found.</translation>
    </message>
    <message>
        <source>没有找到模块: 请检查接线、模块供电，以及端口范围和波特率列表。</source>
        <translation>no module answered: check the wiring, the module&apos;s power, the port range and the rate list.</translation>
    </message>
    <message>
        <source>无法写出结果: %1。</source>
        <translation>cannot write the output: %1.</translation>
    </message>
    <message>
        <source>错误 (open)</source>
        <translation>Error (open)</translation>
    </message>
    <message>
        <source>%1 (代码 %2)</source>
        <translation>%1 (code %2)</translation>
    </message>
    <message>
        <source>串口被其他程序占用</source>
        <translation>the port is in use by another program</translation>
    </message>
    <message>
        <source>设备不存在</source>
        <translation>no such device</translation>
    </message>
    <message>
        <source>无法连接网关 %1: %2</source>
        <translation>cannot reach the gateway %1: %2</translation>
    </message>
    <message>
        <source>串口不接受线路设置: %1</source>
        <translation>line settings refused: %1</translation>
    </message>
    <message>
        <source>发送: </source>
        <translation>sent: </translation>
    </message>
    <message>
        <source>接收: </source>
        <translation>received: </translation>
    </message>
    <message>
        <source>丢弃: </source>
        <translation>dropped: </translation>
    </message>
    <message>
        <source>%1 没有对应的设备: 请在 %2.ini 的 [%3] 中设置，或直接给出设备路径。</source>
        <translation>%1 has no device: set it in [%3] of %2.ini, or give a device path.</translation>
    </message>
    <message>
        <source>无法打开串口 %1: %2。请检查端口号、设备是否存在、是否被其他程序占用以及访问权限。</source>
        <translation>cannot open the serial port %1: %2. Check the port number, that the device exists, whether another program uses it, and the permissions.</translation>
    </message>
    <message>
        <source>内部错误: 无法生成请求 %1。</source>
        <translation>internal error: cannot build the request %1.</translation>
    </message>
    <message>
        <source>串口 %1 已断开。请检查串口线或 USB 转换器。</source>
        <translation>the serial port %1 was lost. Check the cable or the USB adapter.</translation>
    </message>
    <message>
        <source>向 %1 写入失败。请检查串口。</source>
        <translation>writing to %1 failed. Check the serial port.</translation>
    </message>
    <message>
        <source>站 %1 返回异常 %2: %3。请检查该模块是否支持此操作以及写入的值。</source>
        <translation>station %1 returned exception %2: %3. Check that the module supports this operation, and the value written.</translation>
    </message>
    <message>
        <source>只收到 %1 字节，应为 %2 字节。请检查波特率、校验和接线</source>
        <translation>only %1 bytes came, %2 expected. Check the baud rate, parity and wiring</translation>
    </message>
    <message>
        <source>请检查波特率、停止位、校验和接线 (干扰)</source>
        <translation>check the baud rate, stop bits, parity and wiring (noise)</translation>
    </message>
    <message>
        <source>请求站 %1，应答来自站 %2。请检查站地址，以及线上是否有多个模块</source>
        <translation>station %1 asked, station %2 answered. Check the station address, and whether several modules share the line</translation>
    </message>
    <message>
        <source>请检查站地址以及线上是否有其他设备</source>
        <translation>check the station address and whether other devices share the line</translation>
    </message>
    <message>
        <source>%1: %2 (%3)。%4。</source>
        <translation>%1: %2 (%3). %4.</translation>
    </message>
    <message>
        <source>偏移值 %1: 应为 -3276.8~3276.7 的数 (模块的设置范围为 -12.8~12.7)。</source>
        <translation>offset %1: an offset is a number from -3276.8 to 3276.7 (the module takes -12.8 to 12.7).</translation>
    </message>
    <message>
        <source>偏移值 %1: 超出模块的设置范围 -12.8~12.7; 确需写入请加 --force。</source>
        <translation>offset %1: outside the module&apos;s range -12.8 to 12.7; --force writes it anyway.</translation>
    </message>
    <message>
        <source>report: 报告文件, - 为标准输出; --format html|json|pdf, 默认按文件后缀</source>
        <translation>report: the report&apos;s file, - for standard output; --format html|json|pdf, by default from the file&apos;s suffix</translation>
    </message>
    <message>
        <source>report 需要 --output FILE。</source>
        <translation>report needs --output FILE.</translation>
    </message>
    <message>
        <source>--output 只用于 report。</source>
        <translation>--output is for report only.</translation>
    </message>
    <message>
        <source>report --format %1: 应为 html、json 或 pdf。</source>
        <translation>report --format %1: the report is html, json or pdf.</translation>
    </message>
    <message>
        <source>无法写入报告 %1: %2。</source>
        <translation>cannot write the report %1: %2.</translation>
    </message>
    <message>
        <source>报告未完成, 未写入 %1。</source>
        <translation>the report is not complete; %1 is not written.</translation>
    </message>
    <message>
        <source>报告已写入 %1, 其中 %2 项读取失败: %3。</source>
        <translation>the report is written to %1; %2 of its reads failed: %3.</translation>
    </message>
    <message>
        <source>本机的串口及其状态</source>
        <translation>this machine&apos;s ports and their states</translation>
    </message>
    <message>
        <source>串口: COMn (经端口映射)、设备路径，或网关 tcp://HOST:PORT、mbtcp://HOST:PORT</source>
        <translation>Serial port: COMn (through the port map), a device path, or a gateway tcp://HOST:PORT, mbtcp://HOST:PORT</translation>
    </message>
    <message>
        <source>ports: --format 应为 text 或 json。</source>
        <translation>ports: --format is text or json.</translation>
    </message>
    <message>
        <source>ports 列出所有串口，不用 --port。</source>
        <translation>ports lists every port; it takes no --port.</translation>
    </message>
    <message>
        <source>注意: %1 是网络端口，%2 不起作用，线路设置由网关决定。</source>
        <translation>note: %1 is a network port; %2 does not apply, the gateway keeps its own line settings.</translation>
    </message>
    <message>
        <source>未发现串口。</source>
        <translation>no serial port found.</translation>
    </message>
    <message>
        <source>无法打开网络端口 %1: %2。请检查网关的地址和端口、网关是否开机以及网络连接。</source>
        <translation>cannot open the network port %1: %2. Check the gateway&apos;s address and port, that it is on, and the network.</translation>
    </message>
    <message>
        <source>请检查网关、网关的线路设置 (波特率、停止位、校验)、站地址和接线</source>
        <translation>check the gateway, its line settings (baud rate, stop bits, parity), the station address and the wiring</translation>
    </message>
    <message>
        <source>请检查端口、波特率、停止位、校验、站地址和接线</source>
        <translation>check the port, baud rate, stop bits, parity, station address and wiring</translation>
    </message>
    <message>
        <source>通讯超时: 站 %1 在 %2 ms 内没有应答 (%3 次请求)，%4。%5。</source>
        <translation>no reply: station %1 did not answer within %2 ms (%3 requests), %4. %5.</translation>
    </message>
    <message>
        <source>线路设置由网关决定</source>
        <translation>line settings by the gateway</translation>
    </message>
    <message>
        <source>网关报告站 %1 没有应答 (异常 %2: %3)，%4。请检查站地址、网关的线路设置 (波特率、停止位、校验) 和接线。</source>
        <translation>the gateway reports no reply from station %1 (exception %2: %3), %4. Check the station address, the gateway&apos;s line settings (baud rate, stop bits, parity) and the wiring.</translation>
    </message>
    <message>
        <source>--stations %1: 站地址应为 1~247，如 1-247、1,5,17 或 1-10,20 (站地址 0 是广播地址，不询问)。</source>
        <translation>--stations %1: stations are 1 to 247, like 1-247, 1,5,17 or 1-10,20 (station 0 is the broadcast address and is not asked).</translation>
    </message>
    <message>
        <source>询问线上每个站地址</source>
        <translation>every station on the line</translation>
    </message>
    <message>
        <source>scan, scan-bus: 波特率列表; scan-bus 默认 --baud, all 为模块的所有波特率</source>
        <translation>scan, scan-bus: rates to try; scan-bus: by default --baud, all for every rate of the module</translation>
    </message>
    <message>
        <source>scan-bus: 要询问的站地址, 默认 1-247; watch: 轮流读取的各站, 每站每轮一行</source>
        <translation>scan-bus: stations to ask, default 1-247; watch: stations to poll in turn, a row for each every round</translation>
    </message>
    <message>
        <source>--ports 只用于 scan。</source>
        <translation>--ports is for scan only.</translation>
    </message>
    <message>
        <source>--bauds 只用于 scan 和 scan-bus。</source>
        <translation>--bauds is for scan and scan-bus only.</translation>
    </message>
    <message>
        <source>--stations 只用于 scan-bus 和 watch。</source>
        <translation>--stations is for scan-bus and watch only.</translation>
    </message>
    <message>
        <source>scan-bus 询问 --stations 中的每个站地址, 不用 --station。</source>
        <translation>scan-bus asks every station of --stations; it takes no --station.</translation>
    </message>
    <message>
        <source>站 %1 %2: </source>
        <translation>station %1 %2: </translation>
    </message>
    <message>
        <source>模块 ID %1, CH1 %2</source>
        <translation>module ID %1, CH1 %2</translation>
    </message>
    <message>
        <source>- (未读到 CH1)</source>
        <translation>- (CH1 not read)</translation>
    </message>
    <message>
        <source>异常应答 %1: %2</source>
        <translation>exception reply %1: %2</translation>
    </message>
    <message>
        <source>%1: 串口不支持该波特率, 跳过</source>
        <translation>%1: rate refused by the port, skipped</translation>
    </message>
    <message>
        <source>注意: %1 是网络端口，线路设置由网关决定，只搜索一次。</source>
        <translation>note: %1 is a network port; the gateway keeps its own line settings, so it is searched once.</translation>
    </message>
    <message>
        <source>串口 %1 已断开或无法写入, 搜索中止。请检查串口线或 USB 转换器。</source>
        <translation>the serial port %1 was lost or cannot be written; search ended. Check the cable or the USB adapter.</translation>
    </message>
    <message>
        <source>搜索完成: 找到 %1 个模块。</source>
        <translation>Search finished: %1 modules found.</translation>
    </message>
    <message>
        <source>搜索完成: 没有找到模块。</source>
        <translation>Search finished: no module found.</translation>
    </message>
    <message>
        <source>有站地址应答, 但没有一个可用的应答: 请检查站地址是否重复。</source>
        <translation>stations answered, but no answer was usable: check for repeated station addresses.</translation>
    </message>
    <message>
        <source>没有找到模块: 请检查接线、模块供电, 以及波特率、停止位、校验和站地址范围。</source>
        <translation>no module answered: check the wiring, the module&apos;s power, the baud rate, stop bits, parity and the station range.</translation>
    </message>
    <message>
        <source>网络端口 %1 的连接已断开。请检查网关是否开机以及网络连接。</source>
        <translation>the connection to the network port %1 was lost. Check that the gateway is on, and the network.</translation>
    </message>
    <message>
        <source>注意: %1 不接受 DTR/RTS 设置 (%2)，模块不用这两根线，照常通信。</source>
        <translation>Note: %1 does not take the DTR/RTS setting (%2); the module uses neither line, carrying on.</translation>
    </message>
    <message>
        <source>监视结束 (%1): 轮询 %2 次, 无应答 %3 次, 应答错误 %4 次。</source>
        <translation>Watch ended (%1): %2 polls, %3 without reply, %4 with a bad reply.</translation>
    </message>
    <message>
        <source>已被 %1 中断。</source>
        <translation>Stopped by %1.</translation>
    </message>
    <message>
        <source>Ctrl-C (SIGINT) 或 SIGTERM: 命令在当前请求完成后停止并关闭串口, 退出码 130 (SIGINT) 或 143 (SIGTERM); watch 以此正常结束: 打印统计, 退出码按各次轮询的结果 (0 表示每次都成功)。</source>
        <translation>Ctrl-C (SIGINT) or SIGTERM: the command stops once the request in hand is done and closes the port, exit code 130 (SIGINT) or 143 (SIGTERM); watch ends this way as usual: it prints its counts, and its exit code follows the polls (0 when every one succeeded).</translation>
    </message>
    <message>
        <source>站 %1 在 %2 ms 内收到 %3 个应答，早于本次请求所能得到的时间，已丢弃 (%4 次请求)，%5。请检查线上是否有其他主站或重复的站地址。</source>
        <translation>station %1: %3 replies came within %2 ms sooner than this request could be answered and were dropped (%4 requests), %5. Check for another master or a duplicate station address on the line.</translation>
    </message>
    <message>
        <source>模块应答比超时晚约 %1 ms，超时已加大到 %2 ms。</source>
        <translation>the module answers about %1 ms after the time-out; the time-out is now %2 ms.</translation>
    </message>
    <message>
        <source>站 %1 的应答之后又收到数据: 该应答可能属于较早的请求，未采用，%2。模块应答比超时晚，请用 --timeout 给出更长的超时。</source>
        <translation>more data came after the reply of station %1: that reply may belong to an earlier request and was not used, %2. The module answers after the time-out; give a longer one with --timeout.</translation>
    </message>
    <message>
        <source>scan-bus: 每个站地址的应答超时毫秒; 默认按波特率, 容许模块在请求后 %1 ms 内应答 (9600 时约 %2 ms)</source>
        <translation>scan-bus: reply time-out of each station in milliseconds; by default set by the rate, letting a module answer within %1 ms of the request (about %2 ms at 9600)</translation>
    </message>
    <message>
        <source>--reply-timeout 只用于 scan-bus。</source>
        <translation>--reply-timeout is only for scan-bus.</translation>
    </message>
    <message>
        <source>应答超时 %1 ms 太短: %2 波特率下请求和应答在线上就要 %3 ms，最短可用 %3。</source>
        <translation>A reply time-out of %1 ms is too short: at %2 baud the request and the reply alone take %3 ms on the line; the shortest that works is %3.</translation>
    </message>
    <message>
        <source>冲突: 一次接收中有两个发送者的数据, 未解码; 请检查是否有两个模块使用同一站地址</source>
        <translation>collision: bytes of two senders in one reception, not decoded; check whether two modules use the same station address</translation>
    </message>
    <message>
        <source>应答校验错误 (CRC 不对): 请检查接线和终端电阻</source>
        <translation>reply failed its check (wrong CRC): check the wiring and the termination</translation>
    </message>
    <message>
        <source>收到无法识别的数据 (噪声或不完整的应答), 未解码</source>
        <translation>received bytes that are no reply (noise or a reply cut short), not decoded</translation>
    </message>
    <message>
        <source>线路上数据不停, 没有安静下来: 请检查接线</source>
        <translation>bytes keep coming, the line never falls quiet: check the wiring</translation>
    </message>
    <message>
        <source>应答的站地址不对: 回的是站 %1</source>
        <translation>the reply names the wrong station: station %1</translation>
    </message>
    <message>
        <source> (应答晚到: 请求后约 %1 ms 才应答, 已计入本站; 此后超时为 %2 ms)</source>
        <translation> (late reply: answered about %1 ms after the request, credited to this station; time-out from now on %2 ms)</translation>
    </message>
    <message>
        <source>正在搜索 %1 (%2): 站地址 %3 (%4 个), 每站最多等 %5 ms, 约 %6 秒。</source>
        <translation>Searching %1 (%2): stations %3 (%4), up to %5 ms each, about %6 s.</translation>
    </message>
    <message>
        <source>有站地址应答, 但没有一个可用的应答: 请检查接线、终端电阻和干扰源。</source>
        <translation>Stations answered, but with no usable reply: check the wiring, the termination and sources of interference.</translation>
    </message>
    <message>
        <source> 收到 %1 个其他事务号的应答 (不是本次请求的)，已丢弃。</source>
        <translation> %1 replies to other transaction ids (not to this request) came and were dropped.</translation>
    </message>
    <message>
        <source>站 %1 的应答无效: %2, %3。请检查网关。</source>
        <translation>Invalid reply from station %1: %2, %3. Check the gateway.</translation>
    </message>
    <message>
        <source>缺少命令: read, set, restart, watch, scan, scan-bus, report, ports, profile, calibrate 或 commission。</source>
        <translation>no command: read, set, restart, watch, scan, scan-bus, report, ports, profile, calibrate or commission; see --help.</translation>
    </message>
    <message>
        <source>profile %1: 应为 save、check 或 apply。</source>
        <translation>profile %1: should be save, check or apply.</translation>
    </message>
    <message>
        <source>未知命令 %1: 可用 read, set, restart, watch, scan, scan-bus, report, ports, profile, calibrate, commission。</source>
        <translation>unknown command %1: read, set, restart, watch, scan, scan-bus, report, ports, profile, calibrate or commission.</translation>
    </message>
    <message>
        <source>--channels %1: 应如 1-8 或 1,3,5。</source>
        <translation>--channels %1: should be like 1-8 or 1,3,5.</translation>
    </message>
    <message>
        <source>--channels &quot;%1&quot;: 没有要校准的通道。</source>
        <translation>--channels &quot;%1&quot;: no channel to calibrate.</translation>
    </message>
    <message>
        <source>各通道在已知温度 T 下采样, 计算新的偏移值; --apply 写入并检查, --output 写出校准证书</source>
        <translation>samples each channel at a known temperature T and works out the new offset; --apply writes and checks it, --output writes the calibration certificate</translation>
    </message>
    <message>
        <source>逐个连接出厂设置 (--station, 默认 1, --baud ...) 的新模块: 写入配置文件和下一个空闲站地址并读回</source>
        <translation>connects new modules at the factory settings (--station, default 1, --baud ...) one at a time: writes the profile and the next free station, and reads back</translation>
    </message>
    <message>
        <source>将模块读入配置文件 (- 为标准输出), 与之比较, 或写入模块并读回</source>
        <translation>reads the module into a profile (- for standard output), compares it with one, or writes one to the module and reads back</translation>
    </message>
    <message>
        <source>退出码: 0 成功, 1 用法、串口或输出错误, 2 无应答, 3 应答错误或设置未保持, 4 异常应答, 5 报告已写入但其中有读取失败, 或配置文件已写入但读回不符, 6 profile check: 模块与配置文件不同; calibrate: 5 有通道未能校准</source>
        <translation>Exit codes: 0 success, 1 usage, port or output error, 2 no reply, 3 bad reply or setting not kept, 4 exception reply, 5 report written but some reads failed, or profile written but not read back as written, 6 profile check: the module differs from the profile; calibrate: 5 some channels not calibrated</translation>
    </message>
    <message>
        <source>commission: 每个新模块要写入的配置文件</source>
        <translation>commission: the profile to write to each new module</translation>
    </message>
    <message>
        <source>commission: 分配的第一个站地址</source>
        <translation>commission: the first station to assign</translation>
    </message>
    <message>
        <source>commission: 调试记录 (CSV), 每个模块一行</source>
        <translation>commission: the commissioning log (CSV), one row per module</translation>
    </message>
    <message>
        <source>calibrate: 参考温度 (°C), 如冰水的 0</source>
        <translation>calibrate: the reference temperature (°C), e.g. 0 for an ice bath</translation>
    </message>
    <message>
        <source>calibrate: 要校准的通道, 默认 1-8</source>
        <translation>calibrate: the channels to calibrate, default 1-8</translation>
    </message>
    <message>
        <source>calibrate: 每个通道的采样数, 默认 10</source>
        <translation>calibrate: samples per channel, default 10</translation>
    </message>
    <message>
        <source>calibrate: 写入新的偏移值并再次采样检查</source>
        <translation>calibrate: write the new offsets and sample again to check</translation>
    </message>
    <message>
        <source>read | set | restart | watch | scan | scan-bus | report | ports | profile | calibrate | commission, 见下</source>
        <translation>read | set | restart | watch | scan | scan-bus | report | ports | profile | calibrate | commission, see below</translation>
    </message>
    <message>
        <source>profile: 配置文件本身就是 JSON, 输出只有文本 (--format text)。</source>
        <translation>profile: the profile itself is JSON; the output is text only (--format text).</translation>
    </message>
    <message>
        <source>--%1 只用于 calibrate。</source>
        <translation>--%1 is only for calibrate.</translation>
    </message>
    <message>
        <source>calibrate 需要 --reference T (参考温度, °C)。</source>
        <translation>calibrate needs --reference T (the reference temperature, °C).</translation>
    </message>
    <message>
        <source>--reference %1: 应为 -3276.8~3276.7 的温度 (°C)。</source>
        <translation>--reference %1: should be a temperature of -3276.8~3276.7 (°C).</translation>
    </message>
    <message>
        <source>--%1 只用于 commission。</source>
        <translation>--%1 is only for commission.</translation>
    </message>
    <message>
        <source>commission 需要 --profile FILE 和 --first-station N。</source>
        <translation>commission needs --profile FILE and --first-station N.</translation>
    </message>
    <message>
        <source>没有读数</source>
        <translation>no readings</translation>
    </message>
    <message>
        <source>均值 %1 °C, 离散 %2 °C</source>
        <translation>mean %1 °C, spread %2 °C</translation>
    </message>
    <message>
        <source>无法写入校准证书 %1: %2。</source>
        <translation>cannot write the calibration certificate %1: %2.</translation>
    </message>
    <message>
        <source>--baud %1: 模块不支持此波特率。</source>
        <translation>--baud %1: the module does not support this rate.</translation>
    </message>
    <message>
        <source>参考温度 %1 °C, 每个通道采样 %2 次 ...</source>
        <translation>reference %1 °C, %2 samples per channel ...</translation>
    </message>
    <message>
        <source>, 偏移值 %1</source>
        <translation>, offset %1</translation>
    </message>
    <message>
        <source>已写入新的偏移值并再次采样:</source>
        <translation>new offsets written, sampled again:</translation>
    </message>
    <message>
        <source>, 偏移值 %1: %2</source>
        <translation>, offset %1: %2</translation>
    </message>
    <message>
        <source>未写入: 加 --apply 写入新的偏移值并检查。</source>
        <translation>not written: add --apply to write the new offsets and check them.</translation>
    </message>
    <message>
        <source>校准证书已写入 %1。</source>
        <translation>calibration certificate written to %1.</translation>
    </message>
    <message>
        <source>以下通道未能校准: %1。</source>
        <translation>these channels were not calibrated: %1.</translation>
    </message>
    <message>
        <source>校准完成: 所有通道合格。</source>
        <translation>calibration done: every channel passed.</translation>
    </message>
    <message>
        <source>所有通道可以校准。</source>
        <translation>every channel can be calibrated.</translation>
    </message>
    <message>
        <source>无法写入调试记录 %1: %2。</source>
        <translation>cannot write the commissioning log %1: %2.</translation>
    </message>
    <message>
        <source>无法写入调试报告 %1: %2。</source>
        <translation>cannot write the commissioning report %1: %2.</translation>
    </message>
    <message>
        <source>调试报告已写入 %1。</source>
        <translation>commissioning report written to %1.</translation>
    </message>
    <message>
        <source>模块 %1, 配置文件 %2</source>
        <translation>module %1, profile %2</translation>
    </message>
    <message>
        <source>模块现在应答于: %1。</source>
        <translation>the module now answers at: %1.</translation>
    </message>
    <message>
        <source>模块没有应答, 试过: %1。请检查接线和模块供电, 必要时用 scan-bus 查找模块。</source>
        <translation>the module does not answer; tried: %1. Check the wiring and the module&apos;s power; scan-bus finds the module if need be.</translation>
    </message>
    <message>
        <source>无法写入配置文件 %1: %2。</source>
        <translation>cannot write the profile %1: %2.</translation>
    </message>
    <message>
        <source>未写入配置文件。</source>
        <translation>profile not written.</translation>
    </message>
    <message>
        <source>已将模块的设置保存到 %1。</source>
        <translation>the module&apos;s settings saved to %1.</translation>
    </message>
    <message>
        <source>模块与配置文件一致。</source>
        <translation>the module matches the profile.</translation>
    </message>
    <message>
        <source>有 %1 处与配置文件不同。</source>
        <translation>%1 differences from the profile.</translation>
    </message>
    <message>
        <source>模块与配置文件一致, 没有写入。</source>
        <translation>the module matches the profile; nothing written.</translation>
    </message>
    <message>
        <source>无法读取模块, 没有写入。</source>
        <translation>cannot read the module; nothing written.</translation>
    </message>
    <message>
        <source>写入 %1 失败; 之前的项已写入, 之后的项未写入。</source>
        <translation>writing %1 failed; the items before it were written, those after it were not.</translation>
    </message>
    <message>
        <source>重启命令未被接受; 新的线路设置已保存, 但尚未生效。</source>
        <translation>the restart was not taken; the new line settings are stored but not yet in effect.</translation>
    </message>
    <message>
        <source>模块立即使用了新的线路设置。</source>
        <translation>the module took the new line settings at once.</translation>
    </message>
    <message>
        <source>模块保存了新的线路设置, 重启后才使用: 已在原设置下重启模块。</source>
        <translation>the module stored the new line settings for its restart: restarted it at the old ones.</translation>
    </message>
    <message>
        <source>已写入, 但无法读回。</source>
        <translation>written, but cannot be read back.</translation>
    </message>
    <message>
        <source>读回与写入不符: %1。</source>
        <translation>read back otherwise than written: %1.</translation>
    </message>
    <message>
        <source>已写入 %1 处不同, 全部读回无误。</source>
        <translation>%1 differences written, all read back as written.</translation>
    </message>
    <message>
        <source>站 %1, %2</source>
        <translation>station %1, %2</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>%1 取样 %2/%3</source>
        <translation>%1 sample %2/%3</translation>
    </message>
    <message>
        <source>取样被中断, 没有写入偏移值。</source>
        <translation>sampling stopped; no offset was written.</translation>
    </message>
    <message>
        <source>已被中断, 没有写入偏移值。</source>
        <translation>stopped; no offset was written.</translation>
    </message>
    <message>
        <source>新的偏移值已写入, 但复查取样被中断: 请再次校准检查。</source>
        <translation>the new offsets are written, but the check&apos;s sampling was stopped: calibrate again to check them.</translation>
    </message>
    <message>
        <source>无法打开网络端口 %1: %2。请重新安装 vx16t。</source>
        <translation>cannot open the network port %1: %2. Reinstall vx16t.</translation>
    </message>
</context>
<context>
    <name>commission</name>
    <message>
        <source>VX16-T 调试报告</source>
        <translation>VX16-T commissioning report</translation>
    </message>
    <message>
        <source>%1 个模块成功, %2 个失败。</source>
        <translation>%1 modules set up, %2 failed.</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>随机 ID</source>
        <translation>Random ID</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>配置文件</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>失败原因</source>
        <translation>What failed</translation>
    </message>
    <message>
        <source>站 %1</source>
        <translation>station %1</translation>
    </message>
    <message>
        <source>读回不符: %1</source>
        <translation>read back otherwise: %1</translation>
    </message>
    <message>
        <source>写入后无法读回: %1</source>
        <translation>cannot read back after writing: %1</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>第 %1 个模块: ID %2, %3: %4</source>
        <translation>Module %1: ID %2, %3: %4</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>done</translation>
    </message>
    <message>
        <source>请连接第 %1 个新模块 (出厂设置: %2) ...</source>
        <translation>Please connect new module %1 (factory settings: %2) ...</translation>
    </message>
    <message>
        <source>出厂站地址上有多个模块同时应答</source>
        <translation>more than one module answers at the factory station</translation>
    </message>
    <message>
        <source>第 %1 个模块: 冲突: 出厂站地址上有多个模块同时应答, 没有写入。请只连接一个新模块。</source>
        <translation>Module %1: collision: more than one module answers at the factory station; nothing written. Please connect one new module only.</translation>
    </message>
    <message>
        <source>站 %1 已有模块应答, 跳过。</source>
        <translation>Station %1 already answers, skipped.</translation>
    </message>
    <message>
        <source>没有空闲的站地址了 (最大 %1)。</source>
        <translation>No free station left (highest %1).</translation>
    </message>
    <message>
        <source>请断开这个模块。</source>
        <translation>Please disconnect this module.</translation>
    </message>
    <message>
        <source>调试完成: %1 个模块成功, %2 个失败。</source>
        <translation>Commissioning done: %1 set up, %2 failed.</translation>
    </message>
    <message>
        <source>搜索站 %1-%2 上已有的模块 ...</source>
        <translation>Searching stations %1-%2 for modules already on the line ...</translation>
    </message>
    <message>
        <source>搜索完成, 用时 %1 秒: 没有模块应答。</source>
        <translation>Search done in %1 s: no module answers.</translation>
    </message>
    <message>
        <source>搜索完成, 用时 %1 秒: 站 %2 已有模块应答。</source>
        <translation>Search done in %1 s: already answering: station %2.</translation>
    </message>
    <message>
        <source>站 %1 是新模块的出厂站地址, 跳过。</source>
        <translation>Station %1 is the new modules&apos; factory station, skipped.</translation>
    </message>
</context>
<context>
    <name>controls</name>
    <message>
        <source>设置范围为(-12.8~12.7)</source>
        <translation>Range (-12.8~12.7)</translation>
    </message>
    <message>
        <source>VX16-T 调试软件</source>
        <translation>VX16-T Configuration Tool</translation>
    </message>
    <message>
        <source>通迅口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>不支持43000</source>
        <translation>43000 not supported</translation>
    </message>
    <message>
        <source>PC端停止位不支持1.5位</source>
        <translation>The PC side does not support 1.5 stop bits</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>自动查找</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>请先关闭串口</source>
        <translation>Close the serial port first</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>需要配置的设备的站地址，广播请用0</source>
        <translation>Station address of the device to configure; 0 to broadcast</translation>
    </message>
    <message>
        <source>站地址设置</source>
        <translation>Module station</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>PC端不支持1.5，可使用2.0停止位测试</source>
        <translation>The PC side does not support 1.5; test with 2.0 stop bits</translation>
    </message>
    <message>
        <source>随机ID，会重复</source>
        <translation>Random ID, may repeat</translation>
    </message>
    <message>
        <source>实时温度(℃)</source>
        <translation>Temperature (℃)</translation>
    </message>
    <message>
        <source>偏移值设置</source>
        <translation>Offsets</translation>
    </message>
    <message>
        <source>传感器类型设置</source>
        <translation>Sensor types</translation>
    </message>
    <message>
        <source>请选择</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>模块温度</source>
        <translation>Module temperature</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>本软件不支持43000波特率</source>
        <translation>This software does not support 43000 baud</translation>
    </message>
    <message>
        <source>自动查找功能只能接一个设备</source>
        <translation>Automatic search works with one connected device only</translation>
    </message>
    <message>
        <source>8种热电偶类型可选择，</source>
        <translation>8 thermocouple types to choose from,</translation>
    </message>
    <message>
        <source>正负温测量，温度精确到一位小数点</source>
        <translation>positive and negative temperatures, to one decimal place</translation>
    </message>
    <message>
        <source>VX16-T 热电偶型 调试软件 </source>
        <translation>VX16-T Thermocouple Configuration Tool </translation>
    </message>
</context>
<context>
    <name>language</name>
    <message>
        <source>--lang %1: 应为 zh (中文) 或 en (English)。</source>
        <translation>--lang %1: takes zh (中文) or en (English).</translation>
    </message>
    <message>
        <source>界面语言: zh (中文) 或 en (English)，默认按系统语言。</source>
        <translation>Language: zh (中文) or en (English); by default the system&apos;s.</translation>
    </message>
</context>
<context>
    <name>ports</name>
    <message>
        <source>空闲</source>
        <translation>free</translation>
    </message>
    <message>
        <source>占用 (%1, PID %2)</source>
        <translation>in use (%1, PID %2)</translation>
    </message>
    <message>
        <source>占用</source>
        <translation>in use</translation>
    </message>
    <message>
        <source>无权限</source>
        <translation>no permission</translation>
    </message>
    <message>
        <source>无权限 (%1 组)</source>
        <translation>no permission (group %1)</translation>
    </message>
    <message>
        <source>打不开 (%1)</source>
        <translation>cannot open (%1)</translation>
    </message>
    <message>
        <source>%1 (%2 组)</source>
        <translation>%1 (group %2)</translation>
    </message>
    <message>
        <source>没有权限打开串口: %1。</source>
        <translation>No permission to open the serial port: %1.</translation>
    </message>
    <message>
        <source>
请把当前用户加入 %1 组: %2，然后重新登录。</source>
        <translation>
Add the current user to the group %1: %2, then log in again.</translation>
    </message>
    <message>
        <source>
%1 的组也无读写权限，请管理员修改设备权限 (udev 规则)。</source>
        <translation>
The group of %1 may not read and write it either: an administrator must change the device&apos;s permissions (udev rule).</translation>
    </message>
    <message>
        <source>网络: Modbus TCP 网关</source>
        <translation>network: Modbus TCP gateway</translation>
    </message>
    <message>
        <source>网络: 透明传输网关</source>
        <translation>network: transparent gateway</translation>
    </message>
</context>
<context>
    <name>profile</name>
    <message>
        <source>无法打开 %1: %2</source>
        <translation>cannot open %1: %2</translation>
    </message>
    <message>
        <source>串口 %1 已断开或无法写入。</source>
        <translation>port %1 is gone or cannot be written.</translation>
    </message>
    <message>
        <source>站 %1 没有应答。</source>
        <translation>station %1 does not answer.</translation>
    </message>
    <message>
        <source>站 %1 返回异常 %2。</source>
        <translation>station %1 answered with exception %2.</translation>
    </message>
    <message>
        <source>站 %1 的应答有误。</source>
        <translation>the reply of station %1 is wrong.</translation>
    </message>
    <message>
        <source>%1 = %2: 模块只接受 %3。</source>
        <translation>%1 = %2: the module accepts only %3.</translation>
    </message>
    <message>
        <source>station = %1: 站地址应为 1~247 的整数。</source>
        <translation>station = %1: the station should be a whole number of 1~247.</translation>
    </message>
    <message>
        <source>%1 (寄存器 0x%2) 读得 %3</source>
        <translation>%1 (register 0x%2) read %3</translation>
    </message>
    <message>
        <source>%1: 不在模块的列表之内, 本程序不接受这样的配置文件。</source>
        <translation>%1: outside the module&apos;s lists; the tool does not take such a profile.</translation>
    </message>
    <message>
        <source>%1: 偏移值应为数字 (°C)。</source>
        <translation>%1: an offset should be a number (°C).</translation>
    </message>
    <message>
        <source>%1 = %2: 偏移值只能有一位小数。</source>
        <translation>%1 = %2: an offset has at most one decimal.</translation>
    </message>
    <message>
        <source>%1 = %2: 超出模块的设置范围 -12.8~12.7。</source>
        <translation>%1 = %2: outside the module&apos;s range -12.8~12.7.</translation>
    </message>
    <message>
        <source>%1: 应为 8 个通道的列表 (不修改的通道写 null)。</source>
        <translation>%1: should be a list of 8 channels (null for a channel left as it is).</translation>
    </message>
    <message>
        <source>代码 %1</source>
        <translation>code %1</translation>
    </message>
    <message>
        <source>不是有效的 JSON (第 %1 个字符: %2)。</source>
        <translation>not valid JSON (at character %1: %2).</translation>
    </message>
    <message>
        <source>配置文件应为一个 JSON 对象。</source>
        <translation>a profile should be one JSON object.</translation>
    </message>
    <message>
        <source>未知的键 %1; 可用的键: %2。</source>
        <translation>unknown key %1; the keys are: %2.</translation>
    </message>
    <message>
        <source>缺少 &quot;version&quot; 键 (本程序读写版本 %1)。</source>
        <translation>no &quot;version&quot; key (this program reads and writes version %1).</translation>
    </message>
    <message>
        <source>版本 %1 不受支持: 本程序读写版本 %2。</source>
        <translation>version %1 is not supported: this program reads and writes version %2.</translation>
    </message>
    <message>
        <source>无法读取配置文件 %1: %2。</source>
        <translation>cannot read the profile %1: %2.</translation>
    </message>
    <message>
        <source>配置文件 %1: %2</source>
        <translation>profile %1: %2</translation>
    </message>
    <message>
        <source>站 %1 的应答可能是之前请求的, 没有采用。</source>
        <translation>the reply of station %1 may be an earlier request&apos;s; not taken.</translation>
    </message>
</context>
<context>
    <name>programmodule</name>
    <message>
        <source>没有找到 %1 (找过 %2)</source>
        <translation>the %1 is missing (looked for %2)</translation>
    </message>
    <message>
        <source>%1 %2 无法载入: %3</source>
        <translation>the %1 %2 cannot be loaded: %3</translation>
    </message>
    <message>
        <source>%1 %2 不属于这个版本的 vx16t-cli</source>
        <translation>the %1 %2 belongs to another version of vx16t-cli</translation>
    </message>
    <message>
        <source>PDF 模块</source>
        <translation>PDF module</translation>
    </message>
    <message>
        <source>网络模块</source>
        <translation>network module</translation>
    </message>
</context>
<context>
    <name>protocol</name>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>重启模块</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>读取CH1</source>
        <translation>Read CH1</translation>
    </message>
    <message>
        <source>读取CH2</source>
        <translation>Read CH2</translation>
    </message>
    <message>
        <source>读取CH3</source>
        <translation>Read CH3</translation>
    </message>
    <message>
        <source>读取CH4</source>
        <translation>Read CH4</translation>
    </message>
    <message>
        <source>读取CH5</source>
        <translation>Read CH5</translation>
    </message>
    <message>
        <source>读取CH6</source>
        <translation>Read CH6</translation>
    </message>
    <message>
        <source>读取CH7</source>
        <translation>Read CH7</translation>
    </message>
    <message>
        <source>读取CH8</source>
        <translation>Read CH8</translation>
    </message>
    <message>
        <source>读取所有</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>设置所有</source>
        <translation>Set all</translation>
    </message>
    <message>
        <source>0~247（0 为所有模块）</source>
        <translation>0~247 (0 for every module)</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>非法功能码</source>
        <translation>illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>server device failure</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>acknowledge</translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation>server device busy</translation>
    </message>
    <message>
        <source>存储奇偶性差错</source>
        <translation>memory parity error</translation>
    </message>
    <message>
        <source>网关路径不可用</source>
        <translation>gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备无响应</source>
        <translation>gateway target device failed to respond</translation>
    </message>
    <message>
        <source>未知异常</source>
        <translation>unknown exception</translation>
    </message>
    <message>
        <source>不支持</source>
        <translation>n/a</translation>
    </message>
</context>
<context>
    <name>record</name>
    <message>
        <source>写入失败</source>
        <translation>write failed</translation>
    </message>
    <message>
        <source>文件夹 %1 不存在</source>
        <translation>the folder %1 does not exist</translation>
    </message>
    <message>
        <source>文件夹 %1 不可写入</source>
        <translation>the folder %1 cannot be written to</translation>
    </message>
    <message>
        <source>这是一个文件夹, 不是文件</source>
        <translation>it is a folder, not a file</translation>
    </message>
    <message>
        <source>这是一个设备, 不是普通文件, 不会被替换</source>
        <translation>it is a device, not a regular file, and is not replaced</translation>
    </message>
    <message>
        <source>这是一个管道 (FIFO), 不是普通文件, 不会被替换</source>
        <translation>it is a pipe (FIFO), not a regular file, and is not replaced</translation>
    </message>
    <message>
        <source>这是一个套接字, 不是普通文件, 不会被替换</source>
        <translation>it is a socket, not a regular file, and is not replaced</translation>
    </message>
    <message>
        <source>这不是普通文件, 不会被替换</source>
        <translation>it is not a regular file and is not replaced</translation>
    </message>
</context>
<context>
    <name>reply</name>
    <message>
        <source>应答不完整</source>
        <translation>incomplete reply</translation>
    </message>
    <message>
        <source>应答 CRC 校验错误</source>
        <translation>reply CRC wrong</translation>
    </message>
    <message>
        <source>应答来自另一个站</source>
        <translation>reply from another station</translation>
    </message>
    <message>
        <source>应答功能码不符</source>
        <translation>reply function code wrong</translation>
    </message>
    <message>
        <source>应答字节数不符</source>
        <translation>reply byte count wrong</translation>
    </message>
    <message>
        <source>写入应答与请求不符</source>
        <translation>write reply does not match the request</translation>
    </message>
    <message>
        <source>异常应答</source>
        <translation>exception reply</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>应答来得过早，已丢弃</source>
        <translation>reply came too early, dropped</translation>
    </message>
    <message>
        <source>应答可能属于较早的请求 (模块应答晚)</source>
        <translation>reply may belong to an earlier request (the module answers late)</translation>
    </message>
    <message>
        <source>无效数据 (代码不在列表中)</source>
        <translation>invalid data (a code outside the list)</translation>
    </message>
</context>
<context>
    <name>report</name>
    <message>
        <source>断线</source>
        <translation>open</translation>
    </message>
    <message>
        <source>VX16-T 模块报告</source>
        <translation>VX16-T module report</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>询问的站地址</source>
        <translation>Station asked</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>模块温度(℃)</source>
        <translation>Module temperature (℃)</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>实时温度(℃)</source>
        <translation>Temperature (℃)</translation>
    </message>
    <message>
        <source>偏移值(℃)</source>
        <translation>Offset (℃)</translation>
    </message>
    <message>
        <source>传感器类型</source>
        <translation>Sensor type</translation>
    </message>
    <message>
        <source>所有读取均成功。</source>
        <translation>Every read succeeded.</translation>
    </message>
    <message>
        <source>读取失败</source>
        <translation>Failed reads</translation>
    </message>
    <message>
        <source>偏移值</source>
        <translation>Offsets</translation>
    </message>
    <message>
        <source>实时温度</source>
        <translation>Temperatures</translation>
    </message>
    <message>
        <source>模块温度</source>
        <translation>Module temperature</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>scan</name>
    <message>
        <source>COM-%1, 波特率 = %2</source>
        <translation>COM-%1, baud rate = %2</translation>
    </message>
    <message>
        <source>开始检测: </source>
        <translation>Trying: </translation>
    </message>
    <message>
        <source>完成检测: </source>
        <translation>Tried: </translation>
    </message>
    <message>
        <source>, 通讯正常</source>
        <translation>, answered</translation>
    </message>
    <message>
        <source>, 通讯超时</source>
        <translation>, timed out</translation>
    </message>
    <message>
        <source>收到: </source>
        <translation>Received: </translation>
    </message>
    <message>
        <source>收到无效数据: </source>
        <translation>Invalid data received: </translation>
    </message>
    <message>
        <source>收到未确认数据: </source>
        <translation>Unconfirmed data received: </translation>
    </message>
    <message>
        <source>串口已断开: </source>
        <translation>Serial port lost: </translation>
    </message>
    <message>
        <source>检测完成!</source>
        <translation>Scan finished!</translation>
    </message>
    <message>
        <source>检测已停止</source>
        <translation>Scan stopped</translation>
    </message>
</context>
<context>
    <name>serve</name>
    <message>
        <source>%1: &quot;%2&quot; 应为 %3~%4 的整数</source>
        <translation>%1: &quot;%2&quot; must be a whole number from %3 to %4</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; 应为文本</source>
        <translation>%1: &quot;%2&quot; must be text</translation>
    </message>
    <message>
        <source>lines[%1]</source>
        <translation>lines[%1]</translation>
    </message>
    <message>
        <source>%1: 应为对象</source>
        <translation>%1: must be an object</translation>
    </message>
    <message>
        <source>%1: &quot;name&quot; 应为 1~64 个字母、数字、- 或 _</source>
        <translation>%1: &quot;name&quot; must be 1 to 64 letters, digits, - or _</translation>
    </message>
    <message>
        <source>%1: 缺少 &quot;port&quot; (COMn、设备路径、tcp://主机:端口 或 mbtcp://主机:端口)</source>
        <translation>%1: &quot;port&quot; is missing (COMn, a device path, tcp://host:port or mbtcp://host:port)</translation>
    </message>
    <message>
        <source>%1: %2 没有对应的设备: 请在 %3.ini 的 [%4] 中设置，或直接给出设备路径</source>
        <translation>%1: %2 has no device: set it in [%4] of %3.ini, or give the device path</translation>
    </message>
    <message>
        <source>%1: &quot;parity&quot; 应为 none、odd 或 even</source>
        <translation>%1: &quot;parity&quot; must be none, odd or even</translation>
    </message>
    <message>
        <source>%1: &quot;stations&quot; 应为各不相同的站地址 1~247</source>
        <translation>%1: &quot;stations&quot; must be distinct station addresses from 1 to 247</translation>
    </message>
    <message>
        <source>%1: &quot;stations&quot; 应为站地址 1~247 的列表，至少一个</source>
        <translation>%1: &quot;stations&quot; must be a list of at least one station address from 1 to 247</translation>
    </message>
    <message>
        <source>%1: &quot;client_id&quot; 应为字母、数字、- 或 _；&quot;topic_prefix&quot; 不能含 +、# 或空格，也不能以 / 开始或结束</source>
        <translation>%1: &quot;client_id&quot; must be letters, digits, - or _; &quot;topic_prefix&quot; must not hold +, # or spaces, nor begin or end with /</translation>
    </message>
    <message>
        <source>%1: &quot;password&quot; 与 &quot;password_file&quot; 只能给出一个</source>
        <translation>%1: give &quot;password&quot; or &quot;password_file&quot;, not both</translation>
    </message>
    <message>
        <source>%1: 无法读取密码文件 %2: %3</source>
        <translation>%1: cannot read the password file %2: %3</translation>
    </message>
    <message>
        <source>%1: 找不到 CA 证书文件 %2</source>
        <translation>%1: no CA certificate file %2</translation>
    </message>
    <message>
        <source>不是有效的 JSON (第 %1 个字节处): %2</source>
        <translation>not valid JSON (at byte %1): %2</translation>
    </message>
    <message>
        <source>应为一个 JSON 对象，含 &quot;lines&quot; 和 &quot;mqtt&quot;</source>
        <translation>must be one JSON object, with &quot;lines&quot; and &quot;mqtt&quot;</translation>
    </message>
    <message>
        <source>&quot;lines&quot; 应为线路的列表，至少一条</source>
        <translation>&quot;lines&quot; must be a list of at least one line</translation>
    </message>
    <message>
        <source>lines[%1]: 线路名 &quot;%2&quot; 已被使用</source>
        <translation>lines[%1]: the line name &quot;%2&quot; is taken</translation>
    </message>
    <message>
        <source>lines[%1]: 端口 %2 已属于另一条线路</source>
        <translation>lines[%1]: port %2 belongs to another line</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>configuration</translation>
    </message>
    <message>
        <source>无法读取配置文件 %1: %2</source>
        <translation>cannot read the configuration file %1: %2</translation>
    </message>
    <message>
        <source>%1 含有 MQTT 密码，却可被任何用户读取: 请先执行 chmod o-rwx %1</source>
        <translation>%1 holds the MQTT password but any user can read it: run chmod o-rwx %1 first</translation>
    </message>
    <message>
        <source>无法在 %1 上提供 /metrics: %2</source>
        <translation>Cannot serve /metrics on %1: %2</translation>
    </message>
    <message>
        <source>无法创建 MQTT 客户端</source>
        <translation>Cannot create the MQTT client</translation>
    </message>
    <message>
        <source>MQTT 客户端设置失败: %1</source>
        <translation>The MQTT client could not be set up: %1</translation>
    </message>
    <message>
        <source>MQTT 的 TLS 设置失败 (CA 证书 %1): %2</source>
        <translation>TLS to the MQTT broker could not be set up (CA certificate %1): %2</translation>
    </message>
    <message>
        <source>MQTT 代理 %1:%2 暂不可达: %3。将继续重试，消息在队列中等待。</source>
        <translation>The MQTT broker %1:%2 cannot be reached yet: %3. Retrying; messages wait in the queue.</translation>
    </message>
    <message>
        <source>MQTT 队列已满 (%1 条): 代理长时间不可达，最早的消息被丢弃。</source>
        <translation>The MQTT queue is full (%1 messages): the broker has been away long, the oldest messages are dropped.</translation>
    </message>
    <message>
        <source>MQTT 代理 %1:%2 拒绝连接: %3。将继续重试。</source>
        <translation>The MQTT broker %1:%2 refused the connection: %3. Retrying.</translation>
    </message>
    <message>
        <source>已连接 MQTT 代理 %1:%2。</source>
        <translation>Connected to the MQTT broker %1:%2.</translation>
    </message>
    <message>
        <source>与 MQTT 代理 %1:%2 的连接已断开。将继续重试，消息在队列中等待。</source>
        <translation>The connection to the MQTT broker %1:%2 was lost. Retrying; messages wait in the queue.</translation>
    </message>
    <message>
        <source>停止时仍有 %1 条 MQTT 消息未送达代理。</source>
        <translation>%1 MQTT message(s) had not reached the broker at the stop.</translation>
    </message>
    <message>
        <source>线路 %1 (%2) 已恢复。</source>
        <translation>Line %1 (%2) is back.</translation>
    </message>
    <message>
        <source>连接已断开</source>
        <translation>the connection was lost</translation>
    </message>
    <message>
        <source>线路 %1 (%2) 不可用: %3。每隔至多 %4 秒重试。</source>
        <translation>Line %1 (%2) is not available: %3. Retrying at most every %4 s.</translation>
    </message>
    <message>
        <source>线路 %1 站 %2 又有应答。</source>
        <translation>Line %1 station %2 answers again.</translation>
    </message>
    <message>
        <source>线路 %1 站 %2 在 %3 ms 内没有应答; 其读数已过时。</source>
        <translation>Line %1 station %2 did not answer within %3 ms; its readings are stale.</translation>
    </message>
    <message>
        <source>线路 %1 站 %2 的应答有误 (校验未通过); 其读数已过时。</source>
        <translation>Line %1 station %2 gave a bad reply (it failed its check); its readings are stale.</translation>
    </message>
    <message>
        <source>线路 %1 站 %2 以异常应答 (代码 %3) 拒绝读取。</source>
        <translation>Line %1 station %2 refused the read with exception code %3.</translation>
    </message>
    <message>
        <source>按配置文件轮询工厂的每条线路，把温度发布到 MQTT 代理并在 /metrics 上提供给 Prometheus。在收到 SIGTERM 或 SIGINT 时停止。</source>
        <translation>Polls every line of a plant as its configuration file says, publishes the temperatures to an MQTT broker and serves them to Prometheus on /metrics. Stops on SIGTERM or SIGINT.</translation>
    </message>
    <message>
        <source>配置文件 (JSON): 线路、站地址、间隔和 MQTT 代理；密码只在此文件中给出。</source>
        <translation>The configuration file (JSON): lines, stations, intervals and the MQTT broker; passwords are given in this file only.</translation>
    </message>
    <message>
        <source>在 &lt;host:port&gt; 上提供 /metrics (例如 127.0.0.1:9464)；代替配置中的 &quot;metrics&quot;。</source>
        <translation>Serve /metrics on &lt;host:port&gt; (for example 127.0.0.1:9464), instead of the configuration&apos;s &quot;metrics&quot;.</translation>
    </message>
    <message>
        <source>多余的参数: %1</source>
        <translation>Unexpected arguments: %1</translation>
    </message>
    <message>
        <source>缺少 --config &lt;file&gt;</source>
        <translation>--config &lt;file&gt; is missing</translation>
    </message>
    <message>
        <source>无处发布: 请在配置中给出 &quot;mqtt&quot; 的 &quot;host&quot;，或给出 --metrics</source>
        <translation>Nowhere to publish: give the &quot;host&quot; of &quot;mqtt&quot; in the configuration, or --metrics</translation>
    </message>
    <message>
        <source>在 http://%1/metrics 上提供指标。</source>
        <translation>Serving metrics on http://%1/metrics.</translation>
    </message>
    <message>
        <source>正在轮询 %1 条线路。</source>
        <translation>Polling %1 line(s).</translation>
    </message>
    <message>
        <source>正在停止...</source>
        <translation>Stopping...</translation>
    </message>
    <message>
        <source>已停止。</source>
        <translation>Stopped.</translation>
    </message>
    <message>
        <source>代理不可达期间，%1 条最早的 MQTT 消息因队列已满而丢弃。</source>
        <translation>While the broker was away, the %1 oldest MQTT message(s) were dropped from the full queue.</translation>
    </message>
</context>
<context>
    <name>sim</name>
    <message>
        <source>--%1 应为 %2~%3 的整数</source>
        <translation>--%1 takes a whole number from %2 to %3</translation>
    </message>
    <message>
        <source>--baud 应为 %1 之一</source>
        <translation>--baud takes one of %1</translation>
    </message>
    <message>
        <source>--stations 应为以逗号分隔的站地址 1~247</source>
        <translation>--stations takes stations from 1 to 247 separated by commas</translation>
    </message>
    <message>
        <source>伪终端上模拟的 VX16-T 热电偶模块。先输出要打开的设备 (第一行)，再输出所服务的每个 TCP 地址 (mbtcp://... 为 Modbus TCP，tcp://... 为 TCP 上的 RTU，每行一个)，然后一直应答，直到 SIGINT 或 SIGTERM。</source>
        <translation>Simulated VX16-T thermocouple modules on a pseudo-terminal. Prints the device to open (first line), then each TCP address served (mbtcp://... for Modbus TCP, tcp://... for RTU over TCP, one a line), and answers until SIGINT or SIGTERM.</translation>
    </message>
    <message>
        <source>另在 &lt;path&gt; 建立指向设备的符号链接；那里已有不属于本程序的文件时拒绝；退出时若仍指向该设备则删除。</source>
        <translation>Also make a symlink to the device at &lt;path&gt;, refused if something not ours is there; removed on exit while it still points at the device.</translation>
    </message>
    <message>
        <source>另在 127.0.0.1:&lt;port&gt; 上提供 Modbus TCP (0: 任一空闲端口)，单元号 = 站地址。</source>
        <translation>Also serve Modbus TCP on 127.0.0.1:&lt;port&gt; (0: a free port), unit id = station.</translation>
    </message>
    <message>
        <source>另在 127.0.0.1:&lt;port&gt; 上通过 TCP 收发 RTU 帧 (0: 任一空闲端口)。</source>
        <translation>Also serve RTU frames over TCP on 127.0.0.1:&lt;port&gt; (0: a free port).</translation>
    </message>
    <message>
        <source>站地址, 1..247 (默认 1)。</source>
        <translation>Station address, 1..247 (default 1).</translation>
    </message>
    <message>
        <source>线上的多个模块，站地址为 &lt;list&gt; (例如 1,5,17；重复的站地址是同时应答的两个模块)。代替 --station。</source>
        <translation>Several modules on the line, at stations &lt;list&gt; (e.g. 1,5,17; a station given twice is two modules that answer at once). Instead of --station.</translation>
    </message>
    <message>
        <source>波特率, 位/秒 (默认 9600)。</source>
        <translation>Line rate in bits per second (default 9600).</translation>
    </message>
    <message>
        <source>停止位: 1、1.5 或 2 (默认 1)。</source>
        <translation>Stop bits: 1, 1.5 or 2 (default 1).</translation>
    </message>
    <message>
        <source>校验: none、odd 或 even (默认 none；伪终端上不检查)。</source>
        <translation>Parity code: none, odd or even (default none; not checked on a pty).</translation>
    </message>
    <message>
        <source>温度、ID 和干扰的随机种子 (默认 1)。</source>
        <translation>Seed of temperatures, identifier and noise (default 1).</translation>
    </message>
    <message>
        <source>随机 ID, 0..65535 (默认由种子得出)；只用于一个模块。</source>
        <translation>Random identifier, 0..65535 (default: from the seed); one module only.</translation>
    </message>
    <message>
        <source>温度变化的间隔毫秒；0 为不变 (默认 1000)。</source>
        <translation>Milliseconds between temperature steps; 0 holds them (default 1000).</translation>
    </message>
    <message>
        <source>使每个模块的通道 &lt;ch&gt; (1..8) 断线: 读数为 -2048。可重复。</source>
        <translation>Make channel &lt;ch&gt; (1..8) of every module open: it reads -2048. Repeatable.</translation>
    </message>
    <message>
        <source>请求与应答之间的毫秒数 (默认 2)。</source>
        <translation>Milliseconds between request and reply (default 2).</translation>
    </message>
    <message>
        <source>不加上字节在线上传输的时间。</source>
        <translation>Do not add the time the bytes take on the wire.</translation>
    </message>
    <message>
        <source>故障: 每个应答推迟 &lt;ms&gt; 毫秒。</source>
        <translation>Misbehave: every reply &lt;ms&gt; later.</translation>
    </message>
    <message>
        <source>故障: 每个应答分成两半，相隔 &lt;ms&gt; 毫秒。</source>
        <translation>Misbehave: every reply in two halves &lt;ms&gt; apart.</translation>
    </message>
    <message>
        <source>故障: 应答带错误的 CRC。</source>
        <translation>Misbehave: replies carry a wrong CRC.</translation>
    </message>
    <message>
        <source>故障: 从不应答。</source>
        <translation>Misbehave: never reply.</translation>
    </message>
    <message>
        <source>故障: 以随机字节代替每个应答。</source>
        <translation>Misbehave: random bytes instead of each reply.</translation>
    </message>
    <message>
        <source>故障: 收到其他波特率的请求后发出随机字节。</source>
        <translation>Misbehave: random bytes after a request at another line rate.</translation>
    </message>
    <message>
        <source>故障: 不停地、无间隔地发送随机字节。</source>
        <translation>Misbehave: send random bytes without a gap, all the time.</translation>
    </message>
    <message>
        <source>故障: 对每个请求回以异常 &lt;code&gt;。</source>
        <translation>Misbehave: answer every request with exception &lt;code&gt;.</translation>
    </message>
    <message>
        <source>故障: 以站地址 &lt;n&gt; 应答。</source>
        <translation>Misbehave: reply under station address &lt;n&gt;.</translation>
    </message>
    <message>
        <source>在标准错误上记录每个请求和应答。</source>
        <translation>Log every request and reply to standard error.</translation>
    </message>
    <message>
        <source>多余的参数 %1 (见 --help)</source>
        <translation>unexpected argument %1 (see --help)</translation>
    </message>
    <message>
        <source>--station 与 --stations 不能同时使用</source>
        <translation>--station and --stations exclude each other</translation>
    </message>
    <message>
        <source>--stop 应为 1、1.5 或 2</source>
        <translation>--stop takes 1, 1.5 or 2</translation>
    </message>
    <message>
        <source>--parity 应为 none、odd 或 even</source>
        <translation>--parity takes none, odd or even</translation>
    </message>
    <message>
        <source>--id 只设置一个模块的 ID；用 --stations 时每个模块的 ID 由种子得出</source>
        <translation>--id sets one module&apos;s identifier; with --stations each module has its own from the seed</translation>
    </message>
    <message>
        <source>--open 应为通道 1~8</source>
        <translation>--open takes a channel from 1 to 8</translation>
    </message>
    <message>
        <source>写入的站地址和线路设置在应答后立即生效 (默认: 重启模块后才生效)。</source>
        <translation>station and line settings written take effect once the reply is out (default: after the module restarts).</translation>
    </message>
    <message>
        <source>每个通道的温度 (°C), 例如冰水中的 0; 与 --drift 0 同用。</source>
        <translation>every channel&apos;s temperature (°C), e.g. 0 for an ice bath; use with --drift 0.</translation>
    </message>
    <message>
        <source>每次读数在温度上下 &lt;celsius&gt; 之内随机变化。</source>
        <translation>each reading varies at random within &lt;celsius&gt; of the temperature.</translation>
    </message>
    <message>
        <source>故障: 应答每个写入, 但什么也不保存。</source>
        <translation>fault: every write is acknowledged, none is kept.</translation>
    </message>
</context>
<context>
    <name>splash</name>
    <message>
        <source>八通道热电偶温度变送模块</source>
        <translation>Eight-channel thermocouple transmitter module</translation>
    </message>
    <message>
        <source>热电偶 × 8  →  Modbus RTU</source>
        <translation>Thermocouple × 8  →  Modbus RTU</translation>
    </message>
</context>
<context>
    <name>values</name>
    <message>
        <source>未知代码 %1</source>
        <translation>unknown code %1</translation>
    </message>
</context>
<context>
    <name>vx16t</name>
    <message>
        <source>本次运行以 DEVICE 作为端口 n (例如 COM1=/tmp/vx16t/COM1)。</source>
        <translation>Use DEVICE as port n for this run (e.g. COM1=/tmp/vx16t/COM1).</translation>
    </message>
    <message>
        <source>VX16-T 热电偶模块调试软件</source>
        <translation>VX16-T thermocouple module configuration tool</translation>
    </message>
    <message>
        <source>--port-map 应为 COMn=DEVICE，而不是 &quot;%1&quot;</source>
        <translation>--port-map wants COMn=DEVICE, not &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>vx16t::BusSearchWindow</name>
    <message>
        <source>正常</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>异常应答 %1</source>
        <translation>Exception reply %1</translation>
    </message>
    <message>
        <source>断线</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>搜索总线上的模块</source>
        <translation>Search the bus for modules</translation>
    </message>
    <message>
        <source>站地址 1~247，例如 1-247 或 1,5,17；站地址 0 不询问</source>
        <translation>Stations 1~247, e.g. 1-247 or 1,5,17; station 0 is not asked</translation>
    </message>
    <message>
        <source>所有波特率</source>
        <translation>All baud rates</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>双击一行：把它的站地址和波特率用于主窗口</source>
        <translation>Double-click a row: use its station and baud rate in the main window</translation>
    </message>
    <message>
        <source>站地址:</source>
        <translation>Stations:</translation>
    </message>
    <message>
        <source>站地址应为 1~247 之间的数或范围，例如 1-247 或 1,5,17。</source>
        <translation>Stations are numbers or ranges within 1~247, e.g. 1-247 or 1,5,17.</translation>
    </message>
    <message>
        <source>正在打开 %1 ...</source>
        <translation>Opening %1 ...</translation>
    </message>
    <message>
        <source>搜索完成，</source>
        <translation>Search finished, </translation>
    </message>
    <message>
        <source>搜索已停止，</source>
        <translation>Search stopped, </translation>
    </message>
    <message>
        <source>串口已断开，搜索中止。</source>
        <translation>The serial port was lost, search ended. </translation>
    </message>
    <message>
        <source>无法打开串口：%1</source>
        <translation>Cannot open the serial port: %1</translation>
    </message>
    <message>
        <source>主窗口正在使用此串口：开始搜索时，主窗口将关闭它，搜索独占该串口。</source>
        <translation>The main window is using this port: the search closes it there and has the port to itself.</translation>
    </message>
    <message>
        <source>%1 是网络端口，线路设置由网关决定：只搜索一次。</source>
        <translation>%1 is a network port; the gateway keeps its own line settings: searched once.</translation>
    </message>
    <message>
        <source>主窗口已关闭 %1，供搜索使用。搜索结束后，请在主窗口中重新打开串口。</source>
        <translation>The main window closed %1 for the search. Open the port again in the main window when the search has ended.</translation>
    </message>
    <message>
        <source>站地址 %1 上有多个模块同时应答，不能用于主窗口：请只接一个模块，改好它的站地址后再搜索。</source>
        <translation>Several modules answer at station %1, which cannot go to the main window: connect one module, change its station address, then search again.</translation>
    </message>
    <message>
        <source>已把站地址 %1、波特率 %2 用于主窗口。</source>
        <translation>Station %1 and baud rate %2 are now the main window&apos;s.</translation>
    </message>
    <message numerus="yes">
        <source>找到 %n 个模块</source>
        <translation>
            <numerusform>%n module found</numerusform>
            <numerusform>%n modules found</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>，另有 %n 个站地址上有多个模块同时应答</source>
        <translation>
            <numerusform>, and several modules answer at once at %n station</numerusform>
            <numerusform>, and several modules answer at once at %n stations</numerusform>
        </translation>
    </message>
    <message>
        <source>。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>未开始搜索：主窗口继续使用 %1。</source>
        <translation>Search not started: the main window keeps using %1.</translation>
    </message>
    <message>
        <source>正常（应答晚到：约 %1 ms，此后超时 %2 ms）</source>
        <translation>OK (late reply: about %1 ms, time-out from now on %2 ms)</translation>
    </message>
    <message>
        <source>冲突：一次接收中有两个发送者的数据</source>
        <translation>Collision: bytes of two senders in one reception</translation>
    </message>
    <message>
        <source>应答校验错误（CRC 不对）</source>
        <translation>Reply failed its check (wrong CRC)</translation>
    </message>
    <message>
        <source>无法识别的数据（噪声或不完整的应答）</source>
        <translation>Bytes that are no reply (noise or a reply cut short)</translation>
    </message>
    <message>
        <source>线路上数据不停</source>
        <translation>Bytes keep coming on the line</translation>
    </message>
    <message>
        <source>应答的站地址不对：回的是站 %1</source>
        <translation>Reply names the wrong station: station %1</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>每个站地址等待应答的时间。自动：按波特率，容许模块在请求后 %1 ms 内应答（9600 时约 %2 ms）。应答更慢的模块请加大。</source>
        <translation>How long each station is waited for. Automatic: set by the rate, letting a module answer within %1 ms of the request (about %2 ms at 9600). Raise it for slower modules.</translation>
    </message>
    <message>
        <source>应答超时:</source>
        <translation>Reply time-out:</translation>
    </message>
    <message>
        <source>全部约 %1 秒</source>
        <translation>about %1 s in all</translation>
    </message>
    <message>
        <source>正在询问 站地址 %1，波特率 %2 (%3/%4，%5)</source>
        <translation>Asking station %1 at %2 baud (%3/%4, %5)</translation>
    </message>
    <message>
        <source>站地址 %1 没有可用的应答（%2），不能用于主窗口。</source>
        <translation>Station %1 gave no usable reply (%2): it cannot be used in the main window.</translation>
    </message>
    <message>
        <source>在实时曲线中显示</source>
        <translation>Show in trend</translation>
    </message>
    <message>
        <source>把找到的模块（或选中的行）放进同一个实时曲线</source>
        <translation>Puts the modules found (or the rows selected) into one trend</translation>
    </message>
    <message>
        <source>没有可放进实时曲线的模块：请先搜索，或选中找到模块的行。</source>
        <translation>No module for a trend: search first, or select rows with a module found.</translation>
    </message>
    <message>
        <source>所选模块的波特率不同：实时曲线只能在一个波特率上运行，请只选中同一波特率的行。</source>
        <translation>The modules selected run at different rates: a trend runs at one rate; select rows of one rate only.</translation>
    </message>
</context>
<context>
    <name>vx16t::CalibrationWindow</name>
    <message>
        <source>没有读数</source>
        <translation>no readings</translation>
    </message>
    <message>
        <source>均值 %1 °C, 离散 %2 °C</source>
        <translation>mean %1 °C, spread %2 °C</translation>
    </message>
    <message>
        <source>校准偏移</source>
        <translation>Calibrate offsets</translation>
    </message>
    <message>
        <source>各通道所处的已知温度: 冰水为 0 °C, 或校准器、参考温度计的读数</source>
        <translation>The known temperature of the channels: 0 °C for an ice bath, or a calibrator&apos;s or reference thermometer&apos;s reading</translation>
    </message>
    <message>
        <source>参考温度:</source>
        <translation>Reference:</translation>
    </message>
    <message>
        <source>每通道采样数:</source>
        <translation>Samples per channel:</translation>
    </message>
    <message>
        <source>通道:</source>
        <translation>Channels:</translation>
    </message>
    <message>
        <source>%1, 站 %2</source>
        <translation>%1, station %2</translation>
    </message>
    <message>
        <source>测量</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>写入并检查</source>
        <translation>Write and check</translation>
    </message>
    <message>
        <source>保存证书...</source>
        <translation>Save certificate...</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>请至少选择一个通道。</source>
        <translation>Please choose at least one channel.</translation>
    </message>
    <message>
        <source>正在采样 (参考温度 %1 °C) ...</source>
        <translation>Sampling (reference %1 °C) ...</translation>
    </message>
    <message>
        <source>读取失败: %1</source>
        <translation>Reading failed: %1</translation>
    </message>
    <message>
        <source>已取消, 没有写入。</source>
        <translation>Cancelled; nothing written.</translation>
    </message>
    <message>
        <source>按 &quot;写入并检查&quot; 写入新的偏移值。</source>
        <translation>Press &quot;Write and check&quot; to write the new offsets.</translation>
    </message>
    <message>
        <source>没有可以写入的偏移值。</source>
        <translation>No offset to write.</translation>
    </message>
    <message>
        <source>正在写入并再次采样 ...</source>
        <translation>Writing and sampling again ...</translation>
    </message>
    <message>
        <source>写入或读回失败: %1</source>
        <translation>Writing or reading back failed: %1</translation>
    </message>
    <message>
        <source>新的偏移值已写入, 检查已取消。</source>
        <translation>New offsets written; the check was cancelled.</translation>
    </message>
    <message>
        <source>校准完成: 所有通道合格。</source>
        <translation>Calibration done: every channel passed.</translation>
    </message>
    <message>
        <source>有通道未能校准。</source>
        <translation>Some channels were not calibrated.</translation>
    </message>
    <message>
        <source>, 偏移值 %1</source>
        <translation>, offset %1</translation>
    </message>
    <message>
        <source>; 校准后 </source>
        <translation>; after calibration </translation>
    </message>
    <message>
        <source>保存校准证书</source>
        <translation>Save calibration certificate</translation>
    </message>
    <message>
        <source>校准证书已保存到 %1。</source>
        <translation>Calibration certificate saved to %1.</translation>
    </message>
    <message>
        <source>无法写入 %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>HTML 文件 (*.html)</source>
        <translation>HTML files (*.html)</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf)</source>
        <translation>PDF files (*.pdf)</translation>
    </message>
    <message>
        <source>JSON 文件 (*.json)</source>
        <translation>JSON files (*.json)</translation>
    </message>
</context>
<context>
    <name>vx16t::CommissionWindow</name>
    <message>
        <source>成功</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>冲突</source>
        <translation>Collision</translation>
    </message>
    <message>
        <source>读回不符</source>
        <translation>Read back otherwise</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>调试向导</source>
        <translation>Commissioning</translation>
    </message>
    <message>
        <source>每个模块一行, 追加写入; 留空则不写记录</source>
        <translation>One row per module, appended; leave empty to keep no log</translation>
    </message>
    <message>
        <source>浏览...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>配置文件:</source>
        <translation>Profile:</translation>
    </message>
    <message>
        <source>出厂设置:</source>
        <translation>Factory settings:</translation>
    </message>
    <message>
        <source>起始站地址:</source>
        <translation>First station:</translation>
    </message>
    <message>
        <source>模块数量:</source>
        <translation>Modules:</translation>
    </message>
    <message>
        <source>调试记录:</source>
        <translation>Commissioning log:</translation>
    </message>
    <message>
        <source>按 &quot;开始&quot; 后逐个连接新模块。</source>
        <translation>Press &quot;Start&quot;, then connect the new modules one at a time.</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>随机 ID</source>
        <translation>Random ID</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>配置文件</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>失败原因</source>
        <translation>What failed</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存报告...</source>
        <translation>Save report...</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>调试记录</source>
        <translation>Commissioning log</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV file (*.csv)</translation>
    </message>
    <message>
        <source>正在取消 ...</source>
        <translation>Cancelling ...</translation>
    </message>
    <message>
        <source>无法写入调试记录 %1: %2。</source>
        <translation>Cannot write the commissioning log %1: %2.</translation>
    </message>
    <message>
        <source>请连接第 %1 个新模块 (共 %2 个), 出厂设置: %3 ...</source>
        <translation>Please connect new module %1 (of %2), factory settings: %3 ...</translation>
    </message>
    <message>
        <source>请断开这个模块。</source>
        <translation>Please disconnect this module.</translation>
    </message>
    <message>
        <source>已取消。</source>
        <translation>Cancelled. </translation>
    </message>
    <message>
        <source>串口无法使用: %1</source>
        <translation>The port cannot be used: %1</translation>
    </message>
    <message>
        <source>没有空闲的站地址了 (最大 %1)。</source>
        <translation>No free station left (highest %1).</translation>
    </message>
    <message>
        <source>保存调试报告</source>
        <translation>Save commissioning report</translation>
    </message>
    <message>
        <source>HTML 文件 (*.html)</source>
        <translation>HTML file (*.html)</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf)</source>
        <translation>PDF file (*.pdf)</translation>
    </message>
    <message>
        <source>调试报告已保存到 %1。</source>
        <translation>Commissioning report saved to %1.</translation>
    </message>
    <message>
        <source>无法写入 %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
</context>
<context>
    <name>vx16t::ModbusTcpChannel</name>
    <message>
        <source>Modbus TCP 应答的协议标识为 %1，应为 0 (%2)</source>
        <translation>the Modbus TCP reply has protocol id %1, not 0 (%2)</translation>
    </message>
    <message>
        <source>Modbus TCP 应答的长度字段为 %1，应在 2~254 之间 (%2)</source>
        <translation>the Modbus TCP reply has length %1, not 2 to 254 (%2)</translation>
    </message>
    <message>
        <source>Modbus TCP 应答的长度不对: PDU %1 字节，此请求应为 %2 字节 (%3)</source>
        <translation>the Modbus TCP reply has the wrong length: a PDU of %1 bytes where this request calls for %2 (%3)</translation>
    </message>
</context>
<context>
    <name>vx16t::ProfileWindow</name>
    <message>
        <source>%1: 模块 %2, 配置文件 %3</source>
        <translation>%1: module %2, profile %3</translation>
    </message>
    <message>
        <source>保存为配置文件</source>
        <translation>Save as profile</translation>
    </message>
    <message>
        <source>应用配置文件</source>
        <translation>Apply profile</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>正在写入并读回 ...</source>
        <translation>Writing and reading back ...</translation>
    </message>
    <message>
        <source>站 %1, %2 %3</source>
        <translation>station %1, %2 %3</translation>
    </message>
    <message>
        <source>正在读取 %1 ...</source>
        <translation>Reading %1 ...</translation>
    </message>
    <message>
        <source>无法读取模块: %1</source>
        <translation>Cannot read the module: %1</translation>
    </message>
    <message>
        <source>已将模块的设置保存到 %1。</source>
        <translation>The module&apos;s settings saved to %1.</translation>
    </message>
    <message>
        <source>无法写入 %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>未写入 %1: %2</source>
        <translation>Not written to %1: %2</translation>
    </message>
    <message>
        <source>模块与配置文件一致, 无需写入。</source>
        <translation>The module matches the profile; nothing to write.</translation>
    </message>
    <message>
        <source>有 %1 处与配置文件不同。按 &quot;写入&quot; 写入模块并读回。</source>
        <translation>%1 differences from the profile. Press &quot;Write&quot; to write them and read back.</translation>
    </message>
    <message>
        <source>模块立即使用了新的线路设置。</source>
        <translation>The module took the new line settings at once.</translation>
    </message>
    <message>
        <source>模块保存了新的线路设置, 重启后才使用: 已在原设置下重启模块。</source>
        <translation>The module stored the new line settings for its restart: restarted it at the old ones.</translation>
    </message>
    <message>
        <source>模块与配置文件一致, 没有写入。</source>
        <translation>The module matches the profile; nothing written.</translation>
    </message>
    <message>
        <source>已写入 %1 处不同, 全部读回无误。</source>
        <translation>%1 differences written, all read back as written.</translation>
    </message>
    <message>
        <source>读回与写入不符:</source>
        <translation>Read back otherwise than written:</translation>
    </message>
    <message>
        <source>%1 写入 %2, 读回 %3</source>
        <translation>%1 written %2, read back %3</translation>
    </message>
    <message>
        <source>无法读取模块, 没有写入: %1</source>
        <translation>Cannot read the module; nothing written: %1</translation>
    </message>
    <message>
        <source>写入失败, 之后的项未写入: %1</source>
        <translation>Writing failed; the items after it were not written: %1</translation>
    </message>
    <message>
        <source>已写入, 但无法读回: %1</source>
        <translation>Written, but cannot be read back: %1</translation>
    </message>
    <message>
        <source>模块现在应答于: %1。</source>
        <translation>The module now answers at: %1.</translation>
    </message>
    <message>
        <source>模块在试过的设置下都没有应答。请检查接线和模块供电, 必要时搜索总线上的模块。</source>
        <translation>The module answers at none of the settings tried. Check the wiring and the module&apos;s power; search the bus for the module if need be.</translation>
    </message>
</context>
<context>
    <name>vx16t::ScanProgressWindow</name>
    <message>
        <source>自动查找</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>%v / %m 次</source>
        <translation>%v / %m</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>正在检测: </source>
        <translation>Trying: </translation>
    </message>
    <message>
        <source>准备检测...</source>
        <translation>Getting ready...</translation>
    </message>
    <message>
        <source>%1 / %2 次</source>
        <translation>%1 / %2</translation>
    </message>
    <message numerus="yes">
        <source>还需约 %n 秒</source>
        <translation>
            <numerusform>about %n second left</numerusform>
            <numerusform>about %n seconds left</numerusform>
        </translation>
    </message>
    <message>
        <source>还需约 %1 分 %2 秒</source>
        <translation>about %1 min %2 s left</translation>
    </message>
</context>
<context>
    <name>vx16t::TrendWindow</name>
    <message>
        <source>尽快</source>
        <translation>As fast as possible</translation>
    </message>
    <message>
        <source>0.1 秒</source>
        <translation>0.1 s</translation>
    </message>
    <message>
        <source>0.2 秒</source>
        <translation>0.2 s</translation>
    </message>
    <message>
        <source>0.5 秒</source>
        <translation>0.5 s</translation>
    </message>
    <message>
        <source>1 秒</source>
        <translation>1 s</translation>
    </message>
    <message>
        <source>2 秒</source>
        <translation>2 s</translation>
    </message>
    <message>
        <source>5 秒</source>
        <translation>5 s</translation>
    </message>
    <message>
        <source>10 秒</source>
        <translation>10 s</translation>
    </message>
    <message>
        <source>30 秒</source>
        <translation>30 s</translation>
    </message>
    <message>
        <source>60 秒</source>
        <translation>60 s</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>最近 1 分钟</source>
        <translation>Last minute</translation>
    </message>
    <message>
        <source>最近 10 分钟</source>
        <translation>Last 10 minutes</translation>
    </message>
    <message>
        <source>最近 1 小时</source>
        <translation>Last hour</translation>
    </message>
    <message>
        <source>最近 8 小时</source>
        <translation>Last 8 hours</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save picture</translation>
    </message>
    <message>
        <source>保存数据</source>
        <translation>Save data</translation>
    </message>
    <message>
        <source>采样间隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>当前</source>
        <translation>Now</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>实时曲线 - 站号 %1</source>
        <translation>Live trend - station %1</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>已停止：端口已丢失</source>
        <translation>Stopped: the port was lost</translation>
    </message>
    <message>
        <source>已停止：端口已关闭</source>
        <translation>Stopped: the port was closed</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>采集中</source>
        <translation>Polling</translation>
    </message>
    <message>
        <source>断线</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>校验错误</source>
        <translation>Check failed</translation>
    </message>
    <message>
        <source>%1 次</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>（最近一次：%1 %2）</source>
        <translation> (latest: %1 %2)</translation>
    </message>
    <message>
        <source>轮询：%1 次
无应答：%2 次
异常应答：%3
校验错误：%4 次</source>
        <translation>Polls: %1
No reply: %2
Exception replies: %3
Check failed: %4</translation>
    </message>
    <message>
        <source>
曲线与数据只保留最近 %1 次</source>
        <translation>
The trend and data keep the latest %1 polls only</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV file (*.csv)</translation>
    </message>
    <message>
        <source>图片无法写入 %1：%2</source>
        <translation>The picture cannot be written to %1: %2</translation>
    </message>
    <message>
        <source>数据无法写入 %1：%2</source>
        <translation>The data cannot be written to %1: %2</translation>
    </message>
    <message>
        <source>无数据</source>
        <translation>no data</translation>
    </message>
    <message>
        <source>%1 至 %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>站号 %1</source>
        <translation>Station %1</translation>
    </message>
    <message>
        <source>温度 (℃)</source>
        <translation>Temperature (℃)</translation>
    </message>
    <message>
        <source>各通道 (℃)</source>
        <translation>Channels (℃)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>站%1 CH%2</source>
        <translation>Station %1 CH%2</translation>
    </message>
    <message>
        <source>显示的站:</source>
        <translation>Stations shown:</translation>
    </message>
    <message>
        <source>站%1</source>
        <translation>Station %1</translation>
    </message>
    <message>
        <source>显示的通道:</source>
        <translation>Channels shown:</translation>
    </message>
    <message>
        <source>站%1：轮询 %2 次，无应答 %3 次，异常应答 %4 次，校验错误 %5 次</source>
        <translation>Station %1: %2 polls, %3 without reply, %4 exception replies, %5 CRC errors</translation>
    </message>
    <message>
        <source>曲线与数据只保留最近 %1 次</source>
        <translation>The trend and data keep the latest %1 polls only</translation>
    </message>
</context>
<context>
    <name>vx16t::frmMain</name>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>偏移值 CH%1</source>
        <translation>Offset CH%1</translation>
    </message>
    <message>
        <source>实时温度 CH%1</source>
        <translation>Temperature CH%1</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>站地址设置</source>
        <translation>Module station</translation>
    </message>
    <message>
        <source>未发现串口!</source>
        <translation>No serial port found!</translation>
    </message>
    <message>
        <source>请先选择</source>
        <translation>Please choose first</translation>
    </message>
    <message>
        <source>串口未打开!</source>
        <translation>Serial port not open!</translation>
    </message>
    <message>
        <source>发送: </source>
        <translation>Sent: </translation>
    </message>
    <message>
        <source>发送失败: </source>
        <translation>Send failed: </translation>
    </message>
    <message>
        <source>串口未打开，未发送: </source>
        <translation>Serial port not open, not sent: </translation>
    </message>
    <message>
        <source>检测中，未发送: </source>
        <translation>Scanning, not sent: </translation>
    </message>
    <message>
        <source>应答校验错误: </source>
        <translation>Reply failed its check: </translation>
    </message>
    <message>
        <source>接收: </source>
        <translation>Received: </translation>
    </message>
    <message>
        <source>收到无效数据: </source>
        <translation>Invalid data received: </translation>
    </message>
    <message>
        <source>串口已断开: %1</source>
        <translation>Serial port lost: %1</translation>
    </message>
    <message>
        <source>串口已断开，请检查连接</source>
        <translation>The serial port was lost; check the connection</translation>
    </message>
    <message>
        <source>%1 的内容不是可用的数值，</source>
        <translation>%1 does not hold a usable number,</translation>
    </message>
    <message>
        <source>请输入 %1 之间的数。</source>
        <translation>enter a number within %1.</translation>
    </message>
    <message>
        <source>%1 是网络端口 (%2): 波特率、停止位和校验由网关设定，这里的选择不起作用</source>
        <translation>%1 is a network port (%2): the gateway sets the baud rate, stop bits and parity; the choices here do not apply</translation>
    </message>
    <message>
        <source>
网络端口: 由网关设定，这里的选择不起作用</source>
        <translation>
Network port: set by the gateway; the choice here does not apply</translation>
    </message>
    <message>
        <source>%1 不接受 DTR/RTS 设置: 模块不用这两根线，照常通信</source>
        <translation>%1 does not take the DTR/RTS setting: the module uses neither line, carrying on</translation>
    </message>
    <message>
        <source>模块应答比超时晚约 %1 ms，超时已加大到 %2 ms</source>
        <translation>the module answers about %1 ms after the time-out; the time-out is now %2 ms</translation>
    </message>
    <message>
        <source>应答之后又收到数据，该应答可能属于较早的请求，已丢弃: </source>
        <translation>more data came after the reply; it may belong to an earlier request, dropped: </translation>
    </message>
    <message>
        <source>注意: 总线搜索在此串口上找到多个模块。发往站地址 0 的请求每个模块都会应答，应答相互重叠，无法通过校验，所以在这里读不到站地址 0。请在站地址中填写要读的模块的地址 (1~247)。</source>
        <translation>Note: the bus search found several modules on this port. Every module answers a request to station 0; the replies overlap and fail their check, so station 0 cannot be read here. Enter the station of the module to read (1~247).</translation>
    </message>
</context>
<context>
    <name>vx16t::frmMainMenu</name>
    <message>
        <source>保存监视记录...</source>
        <translation>Save monitor log...</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>全部功能</source>
        <translation>All functions</translation>
    </message>
    <message>
        <source>监视记录显示时间</source>
        <translation>Time stamps in the monitor</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>保存监视记录</source>
        <translation>Save monitor log</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>VX16-T 热电偶型 调试软件 %1
%2</source>
        <translation>VX16-T Thermocouple Configuration Tool %1
%2</translation>
    </message>
    <message>
        <source>保存模块报告...</source>
        <translation>Save module report...</translation>
    </message>
    <message>
        <source>开始记录</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>实时曲线</source>
        <translation>Live trend</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>搜索总线上的模块...</source>
        <translation>Search the bus for modules...</translation>
    </message>
    <message>
        <source>未选择串口</source>
        <translation>No port chosen</translation>
    </message>
    <message>
        <source>请先在主窗口中选择串口和波特率。</source>
        <translation>Choose the port and baud rate in the main window first.</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>工具(&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>未打开</source>
        <translation>Not open</translation>
    </message>
    <message>
        <source>已断开</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>实时曲线采集中</source>
        <translation>Trend polling</translation>
    </message>
    <message>
        <source>记录中</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>实时曲线和记录 %1</source>
        <translation>the live trend and the recording %1</translation>
    </message>
    <message>
        <source>%1 上正在运行%2。开始搜索将关闭该串口，实时曲线和记录随之停止。</source>
        <translation>%2 is running on %1. Starting the search closes the port, which stops the live trend and the recording.</translation>
    </message>
    <message>
        <source>是否开始搜索？</source>
        <translation>Start the search?</translation>
    </message>
    <message>
        <source>搜索总线上的模块</source>
        <translation>Search the bus for modules</translation>
    </message>
    <message>
        <source>保存为配置文件...</source>
        <translation>Save as profile...</translation>
    </message>
    <message>
        <source>应用配置文件...</source>
        <translation>Apply profile...</translation>
    </message>
    <message>
        <source>校准偏移...</source>
        <translation>Calibrate offsets...</translation>
    </message>
    <message>
        <source>应用配置文件</source>
        <translation>Apply profile</translation>
    </message>
    <message>
        <source>配置文件 (*.json)</source>
        <translation>Profiles (*.json)</translation>
    </message>
    <message>
        <source>保存为配置文件</source>
        <translation>Save as profile</translation>
    </message>
    <message>
        <source>模块不支持波特率 %1。</source>
        <translation>The module does not support the rate %1.</translation>
    </message>
    <message>
        <source>校准偏移</source>
        <translation>Calibrate offsets</translation>
    </message>
    <message>
        <source>调试向导...</source>
        <translation>Commissioning...</translation>
    </message>
    <message>
        <source>调试向导: 选择配置文件</source>
        <translation>Commissioning: choose the profile</translation>
    </message>
    <message>
        <source>调试向导</source>
        <translation>Commissioning</translation>
    </message>
</context>
<context>
    <name>vx16t::frmMainReport</name>
    <message>
        <source>保存模块报告</source>
        <translation>Save module report</translation>
    </message>
    <message>
        <source>HTML 文件 (*.html *.htm)</source>
        <translation>HTML files (*.html *.htm)</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf)</source>
        <translation>PDF files (*.pdf)</translation>
    </message>
    <message>
        <source>正在检测串口，请在检测结束后再保存模块报告。</source>
        <translation>The ports are being scanned; save the module report once the scan has ended.</translation>
    </message>
    <message>
        <source>串口未打开!</source>
        <translation>Serial port not open!</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>正在读取 %1 (%2/%3) ...</source>
        <translation>Reading %1 (%2/%3) ...</translation>
    </message>
    <message>
        <source>已读取 %1/%2 项</source>
        <translation>%1/%2 read</translation>
    </message>
    <message>
        <source>模块报告已保存到 %1。</source>
        <translation>The module report is saved to %1.</translation>
    </message>
    <message>
        <source>以下读取失败:</source>
        <translation>These reads failed:</translation>
    </message>
    <message>
        <source>串口已断开或已关闭，模块报告未完成（%1）。</source>
        <translation>The serial port was lost or closed; the module report is not complete (%1).</translation>
    </message>
    <message>
        <source>向串口写入失败，模块报告未完成（%1）。</source>
        <translation>Writing to the serial port failed; the module report is not complete (%1).</translation>
    </message>
    <message>
        <source>检测占用了串口，模块报告未完成（%1）。</source>
        <translation>The scan took the serial port; the module report is not complete (%1).</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>模块报告未完成（已读取 %1/%2 项）。</source>
        <translation>The module report is not complete (%1 of %2 items read).</translation>
    </message>
</context>
<context>
    <name>vx16t::frmMainSettings</name>
    <message>
        <source>设置文件无法读取: %1</source>
        <translation>The settings file cannot be read: %1</translation>
    </message>
    <message>
        <source>本次不保存串口设置，请检查或删除该文件。</source>
        <translation>The port settings are not saved this time; check or delete the file.</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
</context>
<context>
    <name>vx16t::frmMainTrend</name>
    <message>
        <source>实时曲线</source>
        <translation>Live trend</translation>
    </message>
    <message>
        <source>记录已停止，无法写入 %1：%2</source>
        <translation>Recording stopped, cannot write %1: %2</translation>
    </message>
    <message>
        <source>文件中保留 %1 行完整的记录。</source>
        <translation>The file keeps %1 whole rows.</translation>
    </message>
    <message>
        <source>实时曲线继续采集。</source>
        <translation>The live trend goes on polling.</translation>
    </message>
    <message>
        <source>串口未打开!</source>
        <translation>Serial port not open!</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>端口已丢失</source>
        <translation>port lost</translation>
    </message>
    <message>
        <source>端口已关闭</source>
        <translation>port closed</translation>
    </message>
    <message>
        <source>实时曲线已停止（%1），记录已结束：%2，共 %3 行。</source>
        <translation>The live trend has stopped (%1); the recording has ended: %2, %3 rows.</translation>
    </message>
    <message>
        <source>串口正以 %1 波特运行，这些模块在 %2 波特应答：请先关闭串口。</source>
        <translation>The port runs at %1 baud, these modules answer at %2 baud: close the port first.</translation>
    </message>
</context>
<context>
    <name>vx16t::frmSplash</name>
    <message>
        <source>VX16-T温度变送模块调试软件 Kelvaro</source>
        <translation>VX16-T Temperature Transmitter Configuration Tool Kelvaro</translation>
    </message>
    <message>
        <source>版权信息</source>
        <translation>Copyright</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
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
        <translation>Language: zh (中文) or en (English); by default the system's.</translation>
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
The group of %1 may not read and write it either: an administrator must change the device's permissions (udev rule).</translation>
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
        <source>温度 (°C)</source>
        <translation>Temperature (°C)</translation>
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
        <source>各通道 (°C)</source>
        <translation>Channels (°C)</translation>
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
        <source>无应答</source>
        <translation>No reply</translation>
    </message>
    <message>
        <source>异常应答</source>
        <translation>Exception reply</translation>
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
        <source>实时曲线.png</source>
        <translation>trend.png</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>图片无法写入 %1</source>
        <translation>The picture cannot be written to %1</translation>
    </message>
    <message>
        <source>实时曲线.csv</source>
        <translation>trend.csv</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV file (*.csv)</translation>
    </message>
    <message>
        <source>数据无法写入 %1</source>
        <translation>The data cannot be written to %1</translation>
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
        <source>无应答</source>
        <translation>No reply</translation>
    </message>
    <message>
        <source>应答来得过早，已丢弃: </source>
        <translation>Reply came too early, dropped: </translation>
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
        <source>异常应答: %1 %2</source>
        <translation>Exception reply: %1 %2</translation>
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
        <source>设置文件无法读取: %1</source>
        <translation>The settings file cannot be read: %1</translation>
    </message>
    <message>
        <source>本次不保存串口设置，请检查或删除该文件。</source>
        <translation>The port settings are not saved this time; check or delete the file.</translation>
    </message>
    <message>
        <source>%1 的内容不是可用的数值，</source>
        <translation>%1 does not hold a usable number,</translation>
    </message>
    <message>
        <source>请输入 %1 之间的数。</source>
        <translation>enter a number within %1.</translation>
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

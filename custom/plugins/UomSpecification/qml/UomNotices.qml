import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.ScreenTools 1.0

// The notices of the operation-management page: the reminder, the rules and where the operations are done.
// The link addresses are the deployment's.
ColumnLayout {
    id: root
    property string regulationUrl: "https://www.gov.example/uav/regulation"
    property string interimRulesUrl: "https://www.gov.example/uav/interim-rules"
    property string platformUrl: "https://uom.morvane.example"

    spacing: ScreenTools.defaultFontPixelHeight / 2

    component Notice: GroupBox {
        id: notice
        property string body
        Layout.fillWidth: true
        Label {
            width: notice.availableWidth
            wrapMode: Text.WordWrap
            textFormat: Text.StyledText
            text: notice.body
            onLinkActivated: function(link) { Qt.openUrlExternally(link) }
        }
    }

    Notice {
        objectName: "uomNoticeReminder"
        title: "温馨提醒"
        body: "请遵守国家关于民用无人驾驶航空器的法律法规，依法飞行。<br>"
              + "本页中“UOM”指民用无人驾驶航空器综合管理平台，“UPIC”指产品识别码。<br>"
              + "相关法规：<a href=\"" + root.regulationUrl + "\">《无人驾驶航空器飞行管理暂行条例》</a>、"
              + "<a href=\"" + root.interimRulesUrl + "\">《民用无人驾驶航空器运行安全管理规则》</a>；"
              + "实名登记平台：<a href=\"" + root.platformUrl + "\">UOM</a>。"
    }
    Notice {
        objectName: "uomNoticeRules"
        title: "法规提醒"
        body: "民用无人驾驶航空器所有者应当依法进行实名登记，并在使用前激活；停止使用、转让或者报废时，应当及时注销。<br>"
              + "飞行中应当按照规定报送身份识别信息和飞行动态数据。<br>"
              + "未依法登记、激活或者报送数据的，可能受到行政处罚并承担相应法律责任。"
    }
    Notice {
        objectName: "uomNoticeGuide"
        title: "操作指引"
        body: "实名登记与注销请在<a href=\"" + root.platformUrl + "\">UOM平台</a>办理；"
              + "激活与取消激活可在本页完成，操作结果以平台记录为准。"
    }
}

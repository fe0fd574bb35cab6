pragma Singleton
import QtQuick

// Every colour, radius and text style of the application, in one place.
QtObject {
    readonly property string fontFamily: "Inter"

    // Material 3 colour roles (light; seed #1E3A8A with fixed primary,
    // secondary, surface and error). The "on" roles are named colorOn…,
    // since QML reads a property named on… as a signal handler.
    readonly property color primary: "#1E3A8A"
    readonly property color colorOnPrimary: "#FFFFFF"
    readonly property color primaryContainer: "#DCE1FF"
    readonly property color colorOnPrimaryContainer: "#344479"
    readonly property color secondary: "#10B981"
    readonly property color colorOnSecondary: "#FFFFFF"
    readonly property color secondaryContainer: "#DEE1F9"
    readonly property color colorOnSecondaryContainer: "#414659"
    readonly property color tertiary: "#755470"
    readonly property color tertiaryContainer: "#FFD7F6"
    readonly property color error: "#EF4444"
    readonly property color colorOnError: "#FFFFFF"
    readonly property color errorContainer: "#FFDAD6"
    readonly property color colorOnErrorContainer: "#93000A"
    readonly property color surface: "#FFFFFF"
    readonly property color colorOnSurface: "#1A1B21"
    readonly property color surfaceVariant: "#E2E1EC"
    readonly property color colorOnSurfaceVariant: "#45464F"
    readonly property color surfaceContainerLowest: "#FFFFFF"
    readonly property color surfaceContainerLow: "#F4F3FA"
    readonly property color surfaceContainer: "#EEEDF4"
    readonly property color surfaceContainerHigh: "#E9E7EF"
    readonly property color surfaceContainerHighest: "#E3E1E9"
    readonly property color outline: "#767680"
    readonly property color outlineVariant: "#C6C6D0"
    readonly property color inverseSurface: "#2F3036"
    readonly property color inverseOnSurface: "#F1F0F7"
    readonly property color inversePrimary: "#B6C4FF"
    readonly property color surfaceTint: "#4C5C92"
    readonly property color scrim: "#000000"
    readonly property color shadow: "#000000"

    // The screens' own palette.
    readonly property color background: "#F8FAFC"
    readonly property color accent: "#1E3A8A"
    readonly property color strongText: "#1E293B"
    readonly property color mutedText: "#64748B"
    readonly property color hairline: "#E2E8F0"
    readonly property color lightFill: "#F8FAFC"
    readonly property color positive: "#10B981"
    readonly property color negative: "#EF4444"
    // The grey of the sign-in and sign-up subtitles.
    readonly property color subtitleText: "#757575"

    // Tones that tell figures, counters and badges apart, beside accent,
    // positive and negative.
    readonly property color secondaryAccent: "#009688" // branches, subtotal, sales
    readonly property color tertiaryAccent: "#673AB7" // the shifts' orders
    readonly property color info: "#2196F3" // the chart's average
    readonly property color warning: "#FF9800" // discounts, peak, "Soon"
    readonly property color alert: "#FF5252" // refunds, expenses, offline
    readonly property color online: "#4CAF50" // a branch that is online

    // The payment status chip, one colour a tone (see SaleCard).
    readonly property color paymentPaid: "#10B981"
    readonly property color paymentPending: "#FF9800"
    readonly property color paymentUnpaid: "#FF5252"
    readonly property color paymentFailed: "#EF4444"
    readonly property color paymentOther: "#1E3A8A"

    // Shapes.
    readonly property int cardRadius: 16
    readonly property int fieldRadius: 12
    readonly property int buttonRadius: 12
    readonly property int buttonHeight: 56
    readonly property int sheetRadius: 28
    readonly property int dialogRadius: 28
    readonly property int noticeRadius: 4
    // Width from which layouts are wide (side rail, grids of cards).
    readonly property int wideBreakpoint: 900

    // Material 3 type scale: size / line height in logical pixels, weight, letter spacing.
    readonly property var displayLarge: ({ size: 57, line: 64, weight: 400, spacing: -0.25 })
    readonly property var displayMedium: ({ size: 45, line: 52, weight: 400, spacing: 0 })
    readonly property var displaySmall: ({ size: 36, line: 44, weight: 400, spacing: 0 })
    readonly property var headlineLarge: ({ size: 32, line: 40, weight: 400, spacing: 0 })
    readonly property var headlineMedium: ({ size: 28, line: 36, weight: 400, spacing: 0 })
    readonly property var headlineSmall: ({ size: 24, line: 32, weight: 400, spacing: 0 })
    readonly property var titleLarge: ({ size: 22, line: 28, weight: 400, spacing: 0 })
    readonly property var titleMedium: ({ size: 16, line: 24, weight: 500, spacing: 0.15 })
    readonly property var titleSmall: ({ size: 14, line: 20, weight: 500, spacing: 0.1 })
    readonly property var bodyLarge: ({ size: 16, line: 24, weight: 400, spacing: 0.5 })
    readonly property var bodyMedium: ({ size: 14, line: 20, weight: 400, spacing: 0.25 })
    readonly property var bodySmall: ({ size: 12, line: 16, weight: 400, spacing: 0.4 })
    readonly property var labelLarge: ({ size: 14, line: 20, weight: 500, spacing: 0.1 })
    readonly property var labelMedium: ({ size: 12, line: 16, weight: 500, spacing: 0.5 })
    readonly property var labelSmall: ({ size: 11, line: 16, weight: 500, spacing: 0.5 })
    // The top bars' title.
    readonly property var topBarTitle: ({ size: 20, line: 28, weight: 700, spacing: 0 })
    // The raised buttons' label.
    readonly property var buttonLabel: ({ size: 16, line: 24, weight: 700, spacing: 0 })

    // The font of a text style, optionally in another weight.
    function font(style, weight) {
        return Qt.font({
            family: fontFamily,
            pixelSize: style.size,
            weight: weight === undefined ? style.weight : weight,
            letterSpacing: style.spacing,
            capitalization: Font.MixedCase
        })
    }
}

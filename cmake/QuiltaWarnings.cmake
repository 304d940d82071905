# Common compile settings for every target of ours.
function(quilta_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_compile_definitions(${target} PRIVATE
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER)
endfunction()

# Qt's big headers, compiled once per target.
set(QUILTA_PCH_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>
  <QtCore/QJsonValue> <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument>
  <QtCore/QDateTime> <QtCore/QHash> <QtCore/QList> <QtCore/QPointer> <QtCore/QTimer>
  <memory> <functional> <optional> <vector>)

# Added for the layers that draw.
set(QUILTA_WIDGET_PCH_HEADERS
  <QtGui/QColor> <QtGui/QFont> <QtGui/QFontMetrics> <QtGui/QImage> <QtGui/QPainter> <QtGui/QPixmap>
  <QtGui/QMouseEvent> <QtGui/QKeyEvent>
  <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QPushButton> <QtWidgets/QToolButton>
  <QtWidgets/QLineEdit> <QtWidgets/QBoxLayout> <QtWidgets/QScrollArea>
  <QCoro/QCoroTask>)

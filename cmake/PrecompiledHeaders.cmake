# velmora_precompile_headers(<target> <layer>)
# On every preset (VELMORA_PRECOMPILED_HEADERS) a library parses the
# standard and Qt headers most of its files include once, instead of once
# per file or unity batch. Each layer adds the Qt modules it may use. A
# configuration without them and without unity batches is the one where a
# missing include still fails.
set(velmora_pch_support
    <algorithm> <chrono> <cmath> <functional> <memory> <optional> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
    <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QObject> <QPointer>
    <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QUrl> <QUuid>
    <QCoroTask>)
set(velmora_pch_domain ${velmora_pch_support})
set(velmora_pch_platform ${velmora_pch_domain} <QColor> <QGuiApplication> <QKeyEvent> <QPainter>)
set(velmora_pch_ui ${velmora_pch_platform}
    <QAbstractButton> <QHBoxLayout> <QLabel> <QMenu> <QPainterPath> <QScrollArea>
    <QVBoxLayout> <QWidget>)
set(velmora_pch_app ${velmora_pch_ui})

function(velmora_precompile_headers target layer)
  if(VELMORA_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${velmora_pch_${layer}})
  endif()
endfunction()

# The test programs parse GoogleTest and the layer's headers once, on every
# preset (their own missing includes matter less than the program's): every
# test target reuses velmora_testpch_support's or velmora_testpch_gui's
# (tests/CMakeLists.txt), precompiled with the same flags, and compiles in
# unity batches.
set(velmora_pch_tests <gmock/gmock.h> <gtest/gtest.h>)

function(velmora_precompile_test_headers target layer)
  target_precompile_headers(${target} PRIVATE ${velmora_pch_tests} ${velmora_pch_${layer}})
endfunction()

function(velmora_reuse_test_headers target pch)
  target_precompile_headers(${target} REUSE_FROM ${pch})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  # Every file of a batch but the first reads as a header (velmora_warnings).
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

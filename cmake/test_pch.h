// The headers most test files read, made once into the tests' shared precompiled header
// (cmake/VoTestPch.cmake).  Only headers from outside the project: a change to ours would
// otherwise compile every test again.
#ifdef __cplusplus
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The Qt widgets, where the build has Qt (its headers are on this header's path then).  Tests
// without Qt read them too: so Qt's words (slots, signals, emit) stay free for their names
// (Q_SLOTS, Q_EMIT in the tests that use Qt), and the headers do not ask for Qt's version symbol,
// which a test without Qt does not link.
#if __has_include(<QWidget>)
#define QT_NO_KEYWORDS
#define QT_NO_VERSION_TAGGING
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#endif
#endif

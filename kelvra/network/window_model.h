// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/network/command_target.h"
#include "kelvra/network/event_kernel.h"

#include <functional>

namespace kelvra {

// The non-painting half of a window: it takes commands and timer messages, and asks its view
// (if one is attached) to repaint. Without a view, repaint requests are only counted.
class WindowModel : public CommandTarget, public TimerTarget {
public:
    enum class Repaint { Whole, WithErase, ValueOnly };
    using RepaintHandler = std::function<void(Repaint)>;

    void setRepaintHandler(RepaintHandler handler) { m_repaintHandler = std::move(handler); }
    int repaintCount() const { return m_repaintCount; }

    int command(int) override { return 0; }
    void timer(int) override {}

protected:
    void requestRepaint(Repaint kind = Repaint::Whole) {
        ++m_repaintCount;
        if (m_repaintHandler) {
            m_repaintHandler(kind);
        }
    }

private:
    RepaintHandler m_repaintHandler;
    int m_repaintCount = 0;
};

// The window command codes exchanged between the windows, each declared once: the five that the
// tick and the main window send under their own names, then the regulators' commands.
inline constexpr int CMD_TRAFO_RESET = 280;
inline constexpr int CMD_REFRESH = 281;
inline constexpr int CMD_EXPORT = 282;
inline constexpr int CMD_REINIT = 283;
inline constexpr int CMD_CHECK = 284;

namespace Cmd {
inline constexpr int Setup = 100;
inline constexpr int CurrentTransformer = 102;
inline constexpr int Raise = 201;
inline constexpr int Lower = 202;
inline constexpr int Manual = 203;
inline constexpr int Auto = 204;
inline constexpr int MasterRaise = 211;
inline constexpr int MasterLower = 212;
inline constexpr int BecomeSlave = 213;
inline constexpr int BecomeNone = 214;
inline constexpr int BecomeMaster = 215;
} // namespace Cmd

} // namespace kelvra

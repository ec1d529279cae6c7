// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/network/window_model.h"

#include <array>
#include <memory>
#include <string>

namespace kelvra {

// The two values of a network panel with their scales; Apply hands them to the network.
class NetPanelModel {
public:
    virtual ~NetPanelModel() = default;
    virtual void Apply() = 0;

    void setValue1(double v);
    void setValue2(double v);
    void setUpper1(double v);
    void setLower1(double v);
    void setUpper2(double v);
    void setLower2(double v);
    // Steps of a value that stop short of its scale ends instead of clamping.
    void stepUp(int k, double step);
    void stepDown(int k, double step);
    // Scroll bars run from 0 (upper end of the scale) to 1000 (lower end).
    int scrollPosition(int k) const;
    void setFromScrollPosition(int k, int position);

    double value(int k) const { return k == 1 ? m_value1 : m_value2; }
    double upper(int k) const { return k == 1 ? m_upper1 : m_upper2; }
    double lower(int k) const { return k == 1 ? m_lower1 : m_lower2; }
    int decimals() const { return m_decimals; }

protected:
    NetPanelModel(double upper1, double lower1, double upper2, double lower2, int decimals);

private:
    void setValue(int k, double v) {
        if (k == 1) {
            setValue1(v);
        } else {
            setValue2(v);
        }
    }

    // Every change of a value goes through here, so that watchers of the plant see it.
    void store(double& field, double value);

    double m_value1 = 0.0;
    double m_value2 = 0.0;
    double m_upper1;
    double m_upper2;
    double m_lower1;
    double m_lower2;
    int m_decimals;
};

// Load current: active part Iw and reactive part Ib in A, turned into the load impedance.
class LoadPanelModel final : public NetPanelModel {
public:
    LoadPanelModel() : NetPanelModel(1000, 0, 1000, -1000, 0) {}
    void Apply() override;
};

// Line impedance: R and X in ohm.
class LinePanelModel final : public NetPanelModel {
public:
    LinePanelModel() : NetPanelModel(5, 0, 10, 0, 2) {}
    void Apply() override;
};

// What a network panel does apart from painting: its six edit fields and two scroll bars.
class NetPanel final : public WindowModel {
public:
    static constexpr int kLoadTemplate = 166;
    static constexpr int kLineTemplate = 167;

    enum Field { Value1 = 20, Value2 = 21, Upper1 = 22, Upper2 = 23, Lower1 = 24, Lower2 = 25 };
    enum ScrollBar { Bar1 = 26, Bar2 = 27 };
    enum ScrollRequest { LineUp, LineDown, PageUp, PageDown, ThumbTrack, Top, Bottom, Other };

    // Creates the model, fills the fields and applies the values once.
    explicit NetPanel(int templateId);

    int command(int code) override; // 283: Apply again
    // The fields and values as the panel was created with, applied once.
    void restart();

    // The user typed into a field and left it.
    void editField(int fieldId, const std::string& text);
    // A scroll-bar request of bar 26 or 27 (thumb position for ThumbTrack).
    void scroll(int barId, ScrollRequest request, int thumbPosition = 0);

    const std::string& fieldText(int fieldId) const;
    int scrollPosition(int barId) const;
    int templateId() const { return m_templateId; }
    NetPanelModel& model() { return *m_model; }
    // The ids of the title and the two column labels (texts of group 6).
    std::array<int, 3> labelIds() const;

private:
    void writeField(int fieldId);

    int m_templateId;
    std::unique_ptr<NetPanelModel> m_model;
    std::array<std::string, 6> m_fields;
};

} // namespace kelvra

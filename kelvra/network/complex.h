// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>

namespace kelvra {

inline constexpr double kPi = 3.141592653589793;

// Phasor value type. Division follows the network's own scaled rule (NaN for a zero or NaN
// divisor), which std::complex does not, so the solver's results are the same everywhere.
class Complex {
public:
    constexpr Complex() = default;
    constexpr Complex(double re, double im = 0.0) : m_re(re), m_im(im) {}

    constexpr double real() const { return m_re; }
    constexpr double imag() const { return m_im; }
    constexpr void setReal(double re) { m_re = re; }
    constexpr void setImag(double im) { m_im = im; }

    Complex& operator+=(const Complex& other) {
        m_re += other.m_re;
        m_im += other.m_im;
        return *this;
    }
    Complex& operator-=(const Complex& other) {
        m_re -= other.m_re;
        m_im -= other.m_im;
        return *this;
    }
    Complex& operator*=(const Complex& other) {
        const double re = m_re * other.m_re - m_im * other.m_im;
        m_im = m_re * other.m_im + m_im * other.m_re;
        m_re = re;
        return *this;
    }
    Complex& operator/=(const Complex& divisor);
    Complex& operator/=(double divisor) {
        m_re /= divisor;
        m_im /= divisor;
        return *this;
    }

    friend Complex operator+(Complex a, const Complex& b) { return a += b; }
    friend Complex operator-(Complex a, const Complex& b) { return a -= b; }
    friend Complex operator*(Complex a, const Complex& b) { return a *= b; }
    friend Complex operator/(Complex a, const Complex& b) { return a /= b; }
    friend Complex operator/(Complex a, double r) { return a /= r; }

private:
    double m_re = 0.0;
    double m_im = 0.0;
};

inline double Sign(double x) {
    return x < 0.0 ? -1.0 : 1.0;
}

// The system's one angle rule: radians, +pi/2 for a zero value, quadrant corrected by hand.
// A value on the negative real axis yields 0 (kept literally).
inline double Angle(double re, double im) {
    double theta;
    if (re == 0.0) {
        theta = Sign(im) * 0.5 * kPi;
    } else {
        theta = std::atan(im / re);
    }
    if (re < 0.0 && im > 0.0) {
        theta += kPi;
    }
    if (re < 0.0 && im < 0.0) {
        theta -= kPi;
    }
    return theta * 1.0;
}

inline double Angle(const Complex& z) {
    return Angle(z.real(), z.imag());
}

inline double Magnitude(const Complex& z) {
    return std::sqrt(z.real() * z.real() + z.imag() * z.imag());
}

inline Complex FromPolar(double magnitude, double angle) {
    return {magnitude * std::cos(angle), magnitude * std::sin(angle)};
}

inline void Rotate(Complex& z, double delta) {
    z = FromPolar(Magnitude(z), Angle(z) + delta);
}

inline Complex Parallel(const Complex& a, const Complex& b) {
    return (a * b) / (a + b);
}

// A divisor prepared once for many divisions by it. Gives bit for bit the results of '/',
// which repeats the same ratio and denominator for every dividend.
class PreparedDivisor {
public:
    explicit PreparedDivisor(const Complex& w) {
        const double wr = w.real();
        const double wi = w.imag();
        if (std::isnan(wr) || std::isnan(wi)) {
            m_kind = Kind::Nan;
        } else if (std::fabs(wi) < std::fabs(wr)) {
            m_r = wi / wr;
            m_d = wr + m_r * wi;
            m_kind = std::isnan(m_d) || m_d == 0.0 ? Kind::Nan : Kind::RealLarger;
        } else if (wi == 0.0) {
            m_kind = Kind::Nan;
        } else {
            m_r = wr / wi;
            m_d = wi + m_r * wr;
            m_kind = std::isnan(m_d) || m_d == 0.0 ? Kind::Nan : Kind::ImagLarger;
        }
    }

    Complex divide(const Complex& z) const {
        switch (m_kind) {
        case Kind::RealLarger:
            return {(z.real() + z.imag() * m_r) / m_d, (z.imag() - z.real() * m_r) / m_d};
        case Kind::ImagLarger:
            return {(z.real() * m_r + z.imag()) / m_d, (z.imag() * m_r - z.real()) / m_d};
        case Kind::Nan:
            break;
        }
        const double nan = std::nan("");
        return {nan, nan};
    }

private:
    enum class Kind { Nan, RealLarger, ImagLarger };
    Kind m_kind = Kind::Nan;
    double m_r = 0.0;
    double m_d = 0.0;
};

inline Complex& Complex::operator/=(const Complex& w) {
    const double nan = std::nan("");
    const double wr = w.m_re;
    const double wi = w.m_im;
    if (std::isnan(wr) || std::isnan(wi)) {
        m_re = m_im = nan;
        return *this;
    }
    if (std::fabs(wi) < std::fabs(wr)) {
        const double r = wi / wr;
        const double d = wr + r * wi;
        if (std::isnan(d) || d == 0.0) {
            m_re = m_im = nan;
            return *this;
        }
        // The new imaginary part needs the old real part.
        const double im = (m_im - m_re * r) / d;
        m_re = (m_re + m_im * r) / d;
        m_im = im;
        return *this;
    }
    if (wi == 0.0) {
        m_re = m_im = nan;
        return *this;
    }
    const double r = wr / wi;
    const double d = wi + r * wr;
    if (std::isnan(d) || d == 0.0) {
        m_re = m_im = nan;
        return *this;
    }
    const double im = (m_im * r - m_re) / d;
    m_re = (m_re * r + m_im) / d;
    m_im = im;
    return *this;
}

} // namespace kelvra

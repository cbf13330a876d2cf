#pragma once

namespace coder
{
// Frames-by-2 block of doubles, column-major (all frames of channel 1, then
// of channel 2). Storage is fixed so that nothing on the audio thread
// allocates; set_size never grows past MaxFrames.
template <int MaxFrames>
class array
{
public:
    static constexpr int capacity = MaxFrames;

    void set_size(int frames) noexcept
    {
        frames_ = frames < 0 ? 0 : (frames > MaxFrames ? MaxFrames : frames);
    }

    int frames() const noexcept { return frames_; }
    int size(int dim) const noexcept { return dim == 0 ? frames_ : 2; }

    double* channel(int ch) noexcept { return data_ + ch * frames_; }
    const double* channel(int ch) const noexcept { return data_ + ch * frames_; }

    double& operator[](int i) noexcept { return data_[i]; }
    double operator[](int i) const noexcept { return data_[i]; }

    double* data() noexcept { return data_; }
    const double* data() const noexcept { return data_; }

private:
    int frames_ = 0;
    double data_[static_cast<unsigned>(MaxFrames) * 2u] = {};
};
} // namespace coder

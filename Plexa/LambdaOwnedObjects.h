#pragma once

#include <memory>
#include <vector>

namespace Corvane::Plexa
{

/** Heap objects a lambda widget keeps alive for as long as it lives (a painter's parsed drawable,
    for instance); deleted the last added first. */
class LambdaOwnedObjects
{
public:
    LambdaOwnedObjects() = default;
    ~LambdaOwnedObjects()   { Clear(); }

    /** Takes ownership; a null pointer is ignored. */
    template <typename Object>
    void Add (Object* object)
    {
        if (object != nullptr)
            objects.push_back (std::shared_ptr<void> (object));
    }

    void Clear()
    {
        while (! objects.empty())
            objects.pop_back();
    }

    size_t Size() const noexcept   { return objects.size(); }

private:
    std::vector<std::shared_ptr<void>> objects;

    LambdaOwnedObjects (const LambdaOwnedObjects&) = delete;
    LambdaOwnedObjects& operator= (const LambdaOwnedObjects&) = delete;
};

} // namespace Corvane::Plexa

#pragma once
// The roots the asset search of this process uses, replaced for as long as the value lives.
#include "core/asset_path.h"

#include <utility>

class ProcessAssetRoots {
public:
    explicit ProcessAssetRoots(AssetRoots roots) : previous_(currentAssetRoots()) { useAssetRoots(std::move(roots)); }
    ~ProcessAssetRoots() { useAssetRoots(previous_); }
    ProcessAssetRoots(const ProcessAssetRoots&) = delete;
    ProcessAssetRoots& operator=(const ProcessAssetRoots&) = delete;

private:
    AssetRoots previous_;
};

#pragma once

class BoxAdapterRegistry;

// Registers the adapters of every stored record kind (type ids 1 to 8) with one store.
void registerDbAdapters(BoxAdapterRegistry& registry);

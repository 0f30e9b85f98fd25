// Placeholder until the layer object lands.

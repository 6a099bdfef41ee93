// A cache of at most `limit` entries in two generations: a hit in the current generation costs
// one lookup, a hit in the previous one moves the entry forward, and when the current generation
// fills up the previous one is dropped whole. Entries in use so stay; unused ones go within two turns.
// A weight limit bounds memory too, so a few large values cannot fill it with thousands of copies;
// a value heavier than one generation's share is handed back without being kept.
export class BoundedCache<K, V> {
  private current = new Map<K, V>();
  private previous = new Map<K, V>();
  private currentWeight = 0;
  private previousWeight = 0;
  private readonly generationLimit: number;
  private readonly generationWeight: number;

  constructor(
    limit: number,
    weightLimit = Infinity,
    private readonly weigh: (key: K, value: V) => number = () => 0,
  ) {
    this.generationLimit = Math.max(1, Math.floor(limit / 2));
    this.generationWeight = weightLimit / 2;
  }

  get size(): number {
    return this.current.size + this.previous.size;
  }

  get weight(): number {
    return this.currentWeight + this.previousWeight;
  }

  get(key: K, compute: (key: K) => V): V {
    if (this.current.has(key)) return this.current.get(key) as V;
    let value: V;
    if (this.previous.has(key)) {
      value = this.previous.get(key) as V;
      this.previous.delete(key);
      this.previousWeight -= this.weigh(key, value);
    } else {
      value = compute(key);
    }
    const weight = this.weigh(key, value);
    if (weight > this.generationWeight) return value;
    if (this.current.size >= this.generationLimit || this.currentWeight + weight > this.generationWeight) {
      this.previous = this.current;
      this.previousWeight = this.currentWeight;
      this.current = new Map();
      this.currentWeight = 0;
    }
    this.current.set(key, value);
    this.currentWeight += weight;
    return value;
  }
}

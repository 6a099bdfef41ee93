// A cache of at most `limit` entries in two generations: a hit in the current generation costs
// one lookup, a hit in the previous one moves the entry forward, and when the current generation
// fills up the previous one is dropped whole. Entries in use so stay; unused ones go within two turns.
export class BoundedCache<K, V> {
  private current = new Map<K, V>();
  private previous = new Map<K, V>();
  private readonly generationLimit: number;

  constructor(limit: number) {
    this.generationLimit = Math.max(1, Math.floor(limit / 2));
  }

  get size(): number {
    return this.current.size + this.previous.size;
  }

  get(key: K, compute: (key: K) => V): V {
    if (this.current.has(key)) return this.current.get(key) as V;
    const value = this.previous.has(key) ? (this.previous.get(key) as V) : compute(key);
    this.previous.delete(key);
    if (this.current.size >= this.generationLimit) {
      this.previous = this.current;
      this.current = new Map();
    }
    this.current.set(key, value);
    return value;
  }
}

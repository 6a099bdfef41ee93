// Settings for the property tests: a fixed seed and a short run by default (CI), a random seed and
// a long run when PROPERTY_RUNS is set (scripts/fuzz). A failure reports its seed and path.
export function propertyRuns(defaultRuns: number): { seed: number; numRuns: number } {
  const runs = Number(process.env.PROPERTY_RUNS);
  if (!Number.isInteger(runs) || runs <= 0) return { seed: 20, numRuns: defaultRuns };
  const seed = Number(process.env.PROPERTY_SEED);
  return { seed: Number.isInteger(seed) ? seed : Date.now() % 2 ** 31, numRuns: runs };
}

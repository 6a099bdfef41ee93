// One line for a set of timings in milliseconds.
export function stats(values, digits = 2) {
  const sorted = [...values].sort((a, b) => a - b);
  const ms = (value) => `${value.toFixed(digits)} ms`;
  return `median ${ms(sorted[Math.floor(sorted.length / 2)])}, min ${ms(sorted[0])}, max ${ms(sorted.at(-1))}`;
}

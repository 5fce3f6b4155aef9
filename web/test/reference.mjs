// The counts a conversion's output shows, read back from the program's
// output file beside its source: each character of the source and the
// character written for it, compared as text. It uses only the characters
// of the display data and the byte classes of the two codes, never the
// page's letters for the cells.
import fs from "node:fs";

const SIDES = {
  big5: { lead: (b) => b >= 0xA1 && b <= 0xFE, trail: (b) => (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE) },
  sjis: {
    lead: (b) => (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEE) || (b >= 0xF0 && b <= 0xFC),
    trail: (b) => (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC),
  },
};

function characters(D, rows, leads, trails) {
  const chars = new Map();
  leads.forEach((lead, r) => {
    Array.from(rows[r]).forEach((ch, i) => { if (ch !== "\0") chars.set((lead << 8) | trails[i], ch); });
  });
  return chars;
}

// The display data as the page reads it.
export function loadDisplay(file) {
  const self = {};
  new Function("self", fs.readFileSync(file, "utf8"))(self);
  const D = self.ZANVER_DISPLAY;
  const all = Array.from({ length: 256 }, (_, b) => b);
  D.big5Chars = characters(D, D.big5, all.filter(SIDES.big5.lead), all.filter(SIDES.big5.trail));
  D.sjisChars = characters(D, D.sjis, all.filter(SIDES.sjis.lead), all.filter(SIDES.sjis.trail));
  return D;
}

export function referenceCounts(src, out, dir, space, D) {
  const counts = { converted: 0, folded: 0, missing: 0, invalid: 0 };
  if (dir === 0) return counts;
  const from = dir === 1 ? SIDES.big5 : SIDES.sjis;
  const to = dir === 1 ? SIDES.sjis : SIDES.big5;
  const fromChars = dir === 1 ? D.big5Chars : D.sjisChars;
  const toChars = dir === 1 ? D.sjisChars : D.big5Chars;
  const spaceCode = dir === 1 ? 0x8140 : 0xA140;
  const single = (b) => (b < 0x80 ? String.fromCharCode(b) : b >= 0xA1 && b <= 0xDF
    ? String.fromCharCode(0xFF61 + b - 0xA1) : "?");
  // Half-width katakana, where Shift-JIS to BIG5 writes them as full-width
  // characters: the character a kana (and its mark) stands for is its
  // compatibility form, the marks alone the spacing marks.
  const kana = dir === 2 && D.halfWidthKana;
  const sjisHas = new Set(D.sjisChars.values());
  const fullWidth = (text) => text.normalize("NFKC").replace("\u3099", "\u309B").replace("\u309A", "\u309C");
  const written = (w) => (to.lead(w >> 8) ? toChars.get(w) : single(w >> 8) + single(w & 0xFF));
  const tally = (ch, w) => {
    if (w === 0x2A2A || (space && w === spaceCode && ch !== "\u3000")) counts.missing++;
    else if (ch !== undefined && written(w) !== undefined && ch.normalize("NFC") === written(w).normalize("NFC")) counts.converted++;
    else counts.folded++;
  };
  let o = 0, lead = -1, held = -1;
  for (let i = 0; i < src.length; i++) {
    const b = src[i];
    if (b === 0x0D) continue;
    if (b === 0x1A) break;
    if (held >= 0) {
      const w = (out[o] << 8) | out[o + 1];
      o += 2;
      const pair = fullWidth(single(held) + single(b));
      const one = (b === 0xDE || b === 0xDF) && pair.length === 1 && sjisHas.has(pair);
      tally(one ? pair : fullWidth(single(held)), w);
      held = -1;
      if (one) continue;
    }
    if (lead < 0) {
      if (from.lead(b)) lead = b;
      else if (kana && b >= 0xA1 && b <= 0xDF) held = b;
      else o += b === 0x0A ? 2 : 1;
      continue;
    }
    const code = (lead << 8) | b;
    lead = -1;
    if (!from.trail(b)) {
      counts.invalid++;
      o += b === 0x0A ? 3 : 2;
      continue;
    }
    tally(fromChars.get(code), (out[o] << 8) | out[o + 1]);
    o += 2;
  }
  if (held >= 0) {
    tally(fullWidth(single(held)), (out[o] << 8) | out[o + 1]);
    o += 2;
  }
  if (lead >= 0) o++;
  if (o !== out.length) throw new Error("the output is " + out.length + " bytes, the source's characters make " + o);
  return counts;
}

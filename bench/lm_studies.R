# The peer of `limdet-calc FILE...` for bench/run: the same study files read
# and fitted with R's lm() in one R process, printing the same statistics
# (blanks' mean and SD, slope and intercept with their 95 % limits,
# regression SD, coefficient of variation, r^2, limits of detection and
# quantification).
# Usage: Rscript lm_studies.R FILE...
files <- commandArgs(trailingOnly = TRUE)
for (path in files) {
    lines <- readLines(path, warn = FALSE, encoding = "latin1")
    at <- 6
    nb <- as.integer(lines[at])
    blanks <- as.numeric(lines[at + seq_len(nb)])
    at <- at + nb + 1
    nl <- as.integer(lines[at])
    pairs <- lines[at + seq_len(2 * nl)]
    levels <- as.numeric(pairs[c(TRUE, FALSE)])
    reps <- as.integer(pairs[c(FALSE, TRUE)])
    at <- at + 2 * nl + 1
    n <- as.integer(lines[at])
    y <- as.numeric(lines[at + seq_len(n)])
    x <- rep(levels, reps)

    fit <- lm(y ~ x)
    fitSummary <- summary(fit)
    coefs <- fitSummary$coefficients
    ci <- confint(fit, level = 0.95)
    s <- sigma(fit)
    blankSD <- sd(blanks)
    slope <- coefs[2, 1]
    cat(path, "\n",
        "PROMEDIO DE LOS BLANCOS = ", format(mean(blanks), digits = 6), "\n",
        "DESVIACIÓN ESTÁNDAR DE LOS BLANCOS = ", format(blankSD, digits = 6), "\n",
        "PENDIENTE = ", format(slope, digits = 8), "  [", format(ci[2, 1], digits = 8), ", ",
        format(ci[2, 2], digits = 8), "]\n",
        "ORDENADA = ", format(coefs[1, 1], digits = 6), "  [", format(ci[1, 1], digits = 6), ", ",
        format(ci[1, 2], digits = 6), "]  DE ", format(coefs[1, 2], digits = 6), "\n",
        "DESVIACIÓN ESTÁNDAR DE REGRESIÓN = ", format(s, digits = 6), "\n",
        "COEFICIENTE DE VARIACIÓN = ", format(100 * s / mean(y), digits = 6), "\n",
        "COEFICIENTE DE DETERMINACIÓN = ", format(fitSummary$r.squared, digits = 8), "\n",
        "LÍMITE DE DETECCIÓN = ", format(3.3 * blankSD / slope, digits = 6), "\n",
        "LÍMITE DE CUANTIFICACIÓN = ", format(10 * blankSD / slope, digits = 6), "\n",
        sep = "")
}
